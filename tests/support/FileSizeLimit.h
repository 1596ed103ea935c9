#pragma once
// While the object lives, no file of this process may grow past the given
// size: a write that would fails as on a full disk. For tests of what a
// program does when a write fails half way.

#include <cstdint>

namespace vel::platform::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t max_bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  std::uint64_t previous_limit_ = 0;
  void (*previous_handler_)(int) = nullptr;
};

}  // namespace vel::platform::testing
