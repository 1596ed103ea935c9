// TempDirectory on Windows: a new directory with a random name under the
// temporary directory, created only where nothing of that name exists.

#include <windows.h>

#include <filesystem>
#include <random>
#include <stdexcept>

#include "platform/testing/TempDirectory.h"

namespace vel::platform::testing {

TempDirectory::TempDirectory() {
  std::random_device seed;
  std::mt19937 generator(seed());
  const std::filesystem::path base = std::filesystem::temp_directory_path();
  for (int attempt = 0; attempt < 100; ++attempt) {
    const std::filesystem::path candidate = base / ("velmora-test-" + std::to_string(generator()));
    if (::CreateDirectoryW(candidate.wstring().c_str(), nullptr)) {
      path_ = candidate.string();
      return;
    }
  }
  throw std::runtime_error("cannot create a temporary directory under " + base.string());
}

TempDirectory::~TempDirectory() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

}  // namespace vel::platform::testing
