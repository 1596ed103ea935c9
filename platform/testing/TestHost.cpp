/*
 * Wires the scripted and recording parts into one host and gives tests file access inside its
 * temporary directory. The keyboard, caller and termination are the waiter's event sources, and
 * they share one clock and time line. The file helpers go through HostPathOf(), with the text and
 * byte variants sharing one implementation for each direction.
 */
#include "platform/testing/TestHost.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <stdexcept>

namespace vel::platform::testing {

TestHost::TestHost() : TestHost(VirtualClock().Now()) {}

TestHost::TestHost(const LocalTime& start) : clock_(start) {
  screen_.AddRenderer(console_);
  waiter_.AddSource(keyboard_);
  waiter_.AddSource(caller_);
  waiter_.AddSource(termination_);
  // Delays can move the clock without a wait, so the budget is checked after an advance too.
  clock_.set_after_advance([this] { waiter_.CheckBudget(); });
}

std::string TestHost::HostPathOf(std::string_view relative) const {
  // The argument must not be absolute, or the path operator would discard dir().
  return (std::filesystem::path(dir_.path()) / std::filesystem::path(relative)).string();
}

void TestHost::WriteFile(std::string_view relative, std::span<const std::uint8_t> bytes) {
  std::filesystem::path path = HostPathOf(relative);
  std::filesystem::create_directories(path.parent_path());
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  // A failed open leaves the stream bad too, so it also ends here.
  if (!out) throw std::runtime_error("cannot write test file " + path.string());
}

void TestHost::WriteTextFile(std::string_view relative, std::string_view text) {
  WriteFile(relative, std::span(reinterpret_cast<const std::uint8_t*>(text.data()), text.size()));
}

void TestHost::MakeDirectory(std::string_view relative) {
  std::filesystem::create_directories(HostPathOf(relative));
}

bool TestHost::FileExists(std::string_view relative) const {
  return std::filesystem::is_regular_file(HostPathOf(relative));
}

std::optional<std::vector<std::uint8_t>> TestHost::ReadFile(std::string_view relative) const {
  std::optional<std::string> text = ReadTextFile(relative);
  if (!text) return std::nullopt;
  return std::vector<std::uint8_t>(text->begin(), text->end());
}

std::optional<std::string> TestHost::ReadTextFile(std::string_view relative) const {
  std::string path = HostPathOf(relative);
  // A missing file gives nullopt, an empty one an empty string.
  if (!std::filesystem::is_regular_file(path)) return std::nullopt;
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace vel::platform::testing
