#pragma once
// Whether the program's terminal can place the cursor, which a full screen
// needs: on POSIX its type tells (TERM), a Windows console always can.

#include <optional>
#include <string>

#include "platform/Environment.h"

namespace vel::platform {

// Nothing when it can; else the reason, as one sentence for the user.
std::optional<std::string> WhyNoCursorPlacing(const Environment& env);

}  // namespace vel::platform
