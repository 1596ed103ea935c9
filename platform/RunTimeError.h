#pragma once
// An unexpected failure of a file or device operation. It ends the program
// with the run-time error report; the number is also the exit code.

#include <stdexcept>
#include <string>

#include "platform/DosErrors.h"

namespace vel::platform {

class RunTimeError : public std::runtime_error {
 public:
  RunTimeError(int code, const std::string& what) : std::runtime_error(what), code_(code) {}
  int code() const noexcept { return code_; }

 private:
  int code_;
};

}  // namespace vel::platform
