#pragma once
// The run-time error report of a file that was to be opened and could not
// be, the same on every host.

#include <string>

#include "platform/RunTimeError.h"

namespace vel::platform {

[[noreturn]] inline void ThrowOpenError(int dos_error, const std::string& host_path) {
  throw RunTimeError(dos_error,
                     "cannot open " + host_path + " (DOS error " + std::to_string(dos_error) + ")");
}

}  // namespace vel::platform
