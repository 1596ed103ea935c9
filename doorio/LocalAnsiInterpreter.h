#pragma once
// Shows text meant for an ANSI terminal on the local screen: cursor moves,
// clears, colours and the saved cursor act on the grid, everything else is
// written as characters. Each call stands alone: a sequence cut off by the
// end of the text is shown as the characters it has.

#include <string_view>

#include "doorio/DoorIoState.h"
#include "platform/Screen.h"

namespace vel::doorio {

// Uses and updates blinkOn, boldOn, savedX and savedY; the bell is dropped
// while localBell is off.
void InterpretAnsi(platform::Screen& screen, std::string_view text, DoorIoState& state);

}  // namespace vel::doorio
