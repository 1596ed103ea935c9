#pragma once
// The escape sequences DoorIo sends to the caller for colour and cursor
// requests.

#include <cstdint>
#include <string>
#include <string_view>

#include "doorio/DoorIoState.h"

namespace vel::doorio {

// ANSI.SYS terminals home the cursor on ESC[2J, VT-style ones (xterm, PuTTY,
// most UTF-8 callers) only clear; the ESC[H makes both match the local screen.
inline constexpr std::string_view kClearScreenSequence = "\033[2J\033[H";
inline constexpr std::string_view kClearToEolSequence = "\033[K";

struct ColourChange {
  std::string sequence;    // for the caller
  std::uint8_t attribute;  // for the local screen
};

// The attribute sequence for a PC colour byte, sending only what differs
// from the colour last sent; updates lastForeground, lastBackground, blinkOn.
ColourChange ColourSequence(std::uint8_t colour, DoorIoState& state);

// The foreground change from `from` to `to` (both 0..15, on black, no blink)
// for a caller's terminal known to show `from`: only the colour code, with
// bold switched on when the colour turns bright (bold alone when a hue
// other than light grey stays); a colour that turns dark
// needs the reset, and so the black background again. Empty when they are
// the same.
std::string ForegroundChange(std::uint8_t from, std::uint8_t to);

// ESC[y;xH.
std::string CursorSequence(int x, int y);

// The shortest way from (from_x, from_y), where the caller's cursor is known
// to stand, to (x, y) on the screen: CR, backspaces, ESC[nA/B/C/D, or
// ESC[y;xH when that is shorter. A line feed stands for "down" only to the
// first column, where terminals that add a carriage return to it agree.
std::string CursorMotion(int from_x, int from_y, int x, int y);

}  // namespace vel::doorio
