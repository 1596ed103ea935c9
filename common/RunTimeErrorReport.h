#pragma once
// The report a program writes when an unexpected file or device failure ends
// it; the error number is also its exit code.

#include <string>

#include "platform/RunTimeError.h"
#include "platform/Screen.h"

namespace vel {

// "Runtime error 101 (disk write error): <what failed>".
std::string RunTimeErrorReport(const platform::RunTimeError& error);

// How a program's main reports the failure that ends it: the report on a
// line of its own (a new line first when the cursor is not at a line's
// start), class-coloured like every message. Returns the exit code.
int ReportRunTimeError(platform::Screen& screen, const platform::RunTimeError& error);

}  // namespace vel
