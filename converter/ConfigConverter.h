#pragma once
// VelConv's run: turns the 3.60 Velmora.Cfg in the file system's current
// directory into the current layout, reporting each step on the console.

#include "platform/Files.h"
#include "platform/Screen.h"

namespace vel::converter {

// Returns the exit code, 0 in every outcome it reports itself; an unexpected
// file failure throws platform::RunTimeError and leaves the 3.60 file as it was.
int RunConfigConverter(platform::Screen& console, const platform::FileSystem& files);

}  // namespace vel::converter
