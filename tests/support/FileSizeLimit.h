#pragma once
// While the object lives, no file of this process may grow past the given
// size: a write that would fails as on a full disk (what fits is written
// first). For tests of what a program does when a write fails half way.

#include <cstdint>
#include <memory>

namespace vel::platform::testing {

class FileSizeLimit {
 public:
  explicit FileSizeLimit(std::uint64_t max_bytes);
  ~FileSizeLimit();
  FileSizeLimit(const FileSizeLimit&) = delete;
  FileSizeLimit& operator=(const FileSizeLimit&) = delete;

 private:
  // What was in force before, put back when the object goes.
  struct Previous;
  std::unique_ptr<Previous> previous_;
};

}  // namespace vel::platform::testing
