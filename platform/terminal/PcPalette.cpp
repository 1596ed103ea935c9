#include "platform/terminal/PcPalette.h"

#include <array>

namespace vel::platform::terminal {
namespace {

// PC colour order is blue-green-red in the low bits; ANSI's is red-green-blue.
constexpr std::array<int, 8> kAnsiOfPc = {0, 4, 2, 6, 1, 5, 3, 7};

constexpr std::array<int, 16> kVgaRgb = {0x000000, 0x0000AA, 0x00AA00, 0x00AAAA, 0xAA0000, 0xAA00AA,
                                         0xAA5500, 0xAAAAAA, 0x555555, 0x5555FF, 0x55FF55, 0x55FFFF,
                                         0xFF5555, 0xFF55FF, 0xFFFF55, 0xFFFFFF};

// The VGA palette in xterm's 256 colours (16 + 36 r + 6 g + b, 232.. grey ramp),
// chosen over the ANSI 16 because desktop themes repaint those.
constexpr std::array<int, 16> kXterm256 = {16,  19, 34, 37, 124, 127, 130, 248,
                                           240, 63, 83, 87, 203, 207, 227, 231};

}  // namespace

CellColours ColoursOf(std::uint8_t attr, bool blink_mode) {
  CellColours colours;
  colours.foreground = attr & 0x0F;
  if (blink_mode) {
    colours.background = (attr >> 4) & 0x07;
    colours.blink = (attr & 0x80) != 0;
  } else {
    colours.background = (attr >> 4) & 0x0F;
  }
  return colours;
}

std::string SgrFor(std::uint8_t attr, bool blink_mode) {
  const CellColours c = ColoursOf(attr, blink_mode);
  std::string sgr = "\x1b[0;";
  sgr += std::to_string((c.foreground >= 8 ? 90 : 30) + kAnsiOfPc[c.foreground & 7]);
  sgr += ';';
  sgr += std::to_string((c.background >= 8 ? 100 : 40) + kAnsiOfPc[c.background & 7]);
  if (c.blink) sgr += ";5";
  sgr += 'm';
  return sgr;
}

int TerminalColour(int pc_colour, int colours) {
  pc_colour &= 0x0F;
  if (colours >= 0x1000000) return kVgaRgb[pc_colour];
  if (colours >= 256) return kXterm256[pc_colour];
  if (colours >= 16) return kAnsiOfPc[pc_colour & 7] + (pc_colour >= 8 ? 8 : 0);
  return kAnsiOfPc[pc_colour & 7];
}

}  // namespace vel::platform::terminal
