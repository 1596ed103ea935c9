// A Windows console places the cursor whatever TERM says.

#include "platform/CursorTerminal.h"

namespace vel::platform {

std::optional<std::string> WhyNoCursorPlacing(const Environment&) { return std::nullopt; }

}  // namespace vel::platform
