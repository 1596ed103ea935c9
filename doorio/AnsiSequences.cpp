#include "doorio/AnsiSequences.h"

#include <array>

namespace vel::doorio {
namespace {

// Light grey is the terminal's reset colour, so it goes as a bare "0;".
constexpr std::array<std::string_view, 16> kForegroundCodes = {
    "0;30;", "0;34;", "0;32;", "0;36;", "0;31;", "0;35;", "0;33;", "0;",
    "1;30;", "1;34;", "1;32;", "1;36;", "1;31;", "1;35;", "1;33;", "1;37;"};
constexpr std::array<std::string_view, 8> kBackgroundCodes = {"40", "44", "42", "46", "41", "45", "43", "47"};

constexpr std::uint8_t kBlinkBit = 128;

}  // namespace

ColourChange ColourSequence(std::uint8_t colour, DoorIoState& state) {
  std::string s = "\033[";
  if (state.blinkOn) s += "0;";
  // 128 alone is black on "background 8": no blink, and no background code.
  state.blinkOn = colour > kBlinkBit;
  int c = state.blinkOn ? colour - kBlinkBit : colour;
  const int fg = c % 16;
  const int bg = c / 16;
  if (fg != state.lastForeground) s += kForegroundCodes[fg];
  if (bg <= 7) s += kBackgroundCodes[bg];
  if (state.blinkOn) s += ";5";
  s += 'm';
  state.lastForeground = static_cast<std::uint8_t>(fg + (state.blinkOn ? kBlinkBit : 0));
  state.lastBackground = static_cast<std::uint8_t>(bg);
  return ColourChange{std::move(s), static_cast<std::uint8_t>(c + (state.blinkOn ? kBlinkBit : 0))};
}

std::string ForegroundChange(std::uint8_t from, std::uint8_t to) {
  if (from == to) return {};
  constexpr std::uint8_t kBright = 8;
  const bool was_bright = from >= kBright;
  const bool bright = to >= kBright;
  std::string s = "\033[";
  if (was_bright && !bright) {
    s += kForegroundCodes[to];
    s += kBackgroundCodes[0];
    s += 'm';
    return s;
  }
  // Bold alone brightens a hue the terminal was given by its code. Light
  // grey may be the terminal's own default colour (the reset), which bold
  // need not brighten, so white is named.
  if (bright && !was_bright && from != 7 && from + kBright == to) return "\033[1m";
  // The colour code without its intensity ("33" of "1;33;"); light grey,
  // sent as the reset elsewhere, is "37" here.
  if (bright && !was_bright) s += "1;";
  s += to == 7 ? std::string_view("37") : kForegroundCodes[to].substr(2, 2);
  s += 'm';
  return s;
}

std::string CursorSequence(int x, int y) {
  return "\033[" + std::to_string(y) + ";" + std::to_string(x) + "H";
}

namespace {

// ESC[nA and the like; n of one is left out.
std::string Steps(int n, char final) {
  return "\033[" + (n == 1 ? std::string() : std::to_string(n)) + final;
}

}  // namespace

std::string CursorMotion(int from_x, int from_y, int x, int y) {
  std::string relative;
  if (x == 1 && from_x != 1) {
    relative += '\r';
  } else if (x < from_x) {
    const int n = from_x - x;
    relative += n < 4 ? std::string(static_cast<std::size_t>(n), '\b') : Steps(n, 'D');
  } else if (x > from_x) {
    relative += Steps(x - from_x, 'C');
  }
  if (y < from_y) {
    relative += Steps(from_y - y, 'A');
  } else if (y > from_y) {
    const int n = y - from_y;
    relative += x == 1 && n < 4 ? std::string(static_cast<std::size_t>(n), '\n') : Steps(n, 'B');
  }
  std::string absolute = CursorSequence(x, y);
  return relative.size() < absolute.size() ? relative : absolute;
}

}  // namespace vel::doorio
