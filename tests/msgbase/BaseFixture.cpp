/*
 * Puts files into the test's temporary directory and reads the whole directory back, so a test can
 * compare its contents before and after an operation. Text takes the same binary path as bytes, so
 * line ends are written unchanged.
 */
#include "msgbase/BaseFixture.h"

#include <algorithm>
#include <filesystem>
#include <fstream>

namespace vel::msgbase::testing {

void BaseFixture::WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const {
  std::ofstream out(PathOf(name), std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

void BaseFixture::WriteText(const std::string& name, const std::string& text) const {
  WriteFile(name, std::vector<std::uint8_t>(text.begin(), text.end()));
}

std::vector<std::pair<std::string, std::vector<std::uint8_t>>> BaseFixture::Snapshot() const {
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> files;
  for (const auto& entry : std::filesystem::directory_iterator(dir_.path())) {
    const std::string name = entry.path().filename().string();
    files.emplace_back(name, *ReadBaseFile(dir_.path(), name));
  }
  // Directory order is unspecified; sorting by name lets two snapshots be compared directly.
  std::sort(files.begin(), files.end());
  return files;
}

}  // namespace vel::msgbase::testing
