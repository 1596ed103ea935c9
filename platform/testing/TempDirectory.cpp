/*
 * Makes a uniquely named directory per object and deletes its tree in the destructor. The name
 * embeds the process number, which the sweep parses back out to decide whether the maker still
 * runs. A directory is swept only if its name parses, its maker is gone and its last change is old
 * enough.
 */
#include "platform/testing/TempDirectory.h"

#include <signal.h>
#include <stdlib.h>
#include <unistd.h>

#include <cerrno>
#include <charconv>
#include <cstring>
#include <filesystem>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

namespace vel::platform::testing {
namespace {

constexpr std::string_view kPrefix = "velmora-test-";

// The process that made a directory of ours, from its name.
std::optional<pid_t> MakerOf(std::string_view name) {
  if (!name.starts_with(kPrefix)) return std::nullopt;
  name.remove_prefix(kPrefix.size());
  pid_t pid = 0;
  const auto [end, error] = std::from_chars(name.data(), name.data() + name.size(), pid);
  // "velmora-test-412-abc" gives 412. A number of 0 or below is refused, as kill() would take it
  // for a process group.
  if (error != std::errc() || end == name.data() + name.size() || *end != '-' || pid <= 0)
    return std::nullopt;
  return pid;
}

}  // namespace

void TempDirectory::RemoveLeftBehind(const std::string& parent, std::chrono::seconds min_age) {
  std::error_code error;
  const auto changed_before = std::filesystem::file_time_type::clock::now() - min_age;
  for (const auto& entry : std::filesystem::directory_iterator(parent, error)) {
    const auto maker = MakerOf(entry.path().filename().string());
    // Signal 0 only probes. Failing with EPERM still means the process exists, so only ESRCH
    // counts as gone.
    if (!maker || kill(*maker, 0) == 0 || errno != ESRCH) continue;
    // is_directory follows links, so links are ruled out first.
    if (entry.is_symlink(error) || !entry.is_directory(error)) continue;
    const auto changed = std::filesystem::last_write_time(entry.path(), error);
    if (error || changed > changed_before) continue;
    std::filesystem::remove_all(entry.path(), error);
  }
}

std::string TempDirectory::Parent() { return std::filesystem::temp_directory_path().string(); }

TempDirectory::TempDirectory() {
  std::string pattern =
      (std::filesystem::path(Parent()) / (std::string(kPrefix) + std::to_string(getpid()) + "-XXXXXX"))
          .string();
  // mkdtemp overwrites the X's in place, so it needs a writable, terminated buffer.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (::mkdtemp(buffer.data()) == nullptr) {
    throw std::runtime_error(std::string("cannot create a temporary directory: ") + std::strerror(errno));
  }
  path_ = buffer.data();
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace vel::platform::testing
