#pragma once
// The sixteen colours of the PC text screen on today's terminals.

#include <cstdint>
#include <string>

namespace vel::platform::terminal {

// What an attribute byte shows: colours 0..15, and whether it blinks. With
// blinking on, bit 7 blinks and backgrounds are 0..7; with it off, bit 7
// makes the background bright.
struct CellColours {
  int foreground = 7;
  int background = 0;
  bool blink = false;
  bool operator==(const CellColours&) const = default;
};
CellColours ColoursOf(std::uint8_t attr, bool blink_mode);

// The SGR sequence (ESC [ ... m) that shows an attribute in the 16 ANSI colours.
std::string SgrFor(std::uint8_t attr, bool blink_mode);

// The terminal's colour number for PC colour 0..15 on a terminal with that
// many colours: 8 gives only the base colour (brightness is left to bold),
// 16 the ANSI colours, 256 the nearest of the colour cube and grey ramp to the
// VGA palette, 2^24 (direct colour) the VGA palette as 0xRRGGBB.
int TerminalColour(int pc_colour, int colours);

}  // namespace vel::platform::terminal
