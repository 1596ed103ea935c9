#pragma once
// The report a program writes when an unexpected file or device failure ends
// it; the error number is also its exit code.

#include <string>

#include "platform/RunTimeError.h"

namespace vel {

// "Runtime error 101 (disk write error): <what failed>".
std::string RunTimeErrorReport(const platform::RunTimeError& error);

}  // namespace vel
