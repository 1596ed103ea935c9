#pragma once
// An unexpected failure of a file or device operation. It ends the program
// with the run-time error report; the number is also the exit code.

#include <stdexcept>
#include <string>

namespace vel::platform {

// DOS-style run-time error numbers used by the host layer.
namespace rte {
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kDiskReadError = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kFileNotOpen = 103;
}  // namespace rte

class RunTimeError : public std::runtime_error {
 public:
  RunTimeError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int code() const noexcept { return code_; }

 private:
  int code_;
};

}  // namespace vel::platform
