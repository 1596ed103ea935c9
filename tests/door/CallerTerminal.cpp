/*
 * Plays the door's output into libvterm and reads the resulting screen back in PC terms. Receive
 * turns code page 437 into UTF-8 and feeds the emulator, which holds the cells, colours and cursor
 * between calls; the readers query that state and change nothing. Callers count rows and columns
 * from 1 and libvterm from 0, so each reader converts.
 */
#include "CallerTerminal.h"

#include <vterm.h>

#include <array>
#include <span>

#include "platform/Screen.h"
#include "platform/comm/Utf8Codec.h"

namespace vel::door::testing {
namespace {

// ANSI colour index (red = 1, blue = 4) to PC colour (red = 4, blue = 1).
constexpr std::array<int, 8> kPcColourOf = {0, 4, 2, 6, 1, 5, 3, 7};

// The low three bits go through the table and the bright bit is kept: index 9, bright red, gives 4
// + 8 = 12.
int PcColour(int index) { return kPcColourOf[index & 7] + (index & 8); }

// Three bytes are enough, since code page 437 has no character above U+FFFF. U+2588, the full
// block, becomes E2 96 88.
std::string Utf8Of(char32_t c) {
  std::string out;
  if (c < 0x80) {
    out += static_cast<char>(c);
  } else if (c < 0x800) {
    out += static_cast<char>(0xC0 | (c >> 6));
    out += static_cast<char>(0x80 | (c & 0x3F));
  } else {
    out += static_cast<char>(0xE0 | (c >> 12));
    out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
    out += static_cast<char>(0x80 | (c & 0x3F));
  }
  return out;
}

}  // namespace

CallerTerminal::CallerTerminal() : vt_(vterm_new(platform::kScreenHeight, platform::kScreenWidth)) {
  vterm_set_utf8(vt_, 1);
  // Bold text in a low colour then reports the bright index, which PcColour carries into the PC
  // attribute.
  vterm_state_set_bold_highbright(vterm_obtain_state(vt_), 1);
  screen_ = vterm_obtain_screen(vt_);
  vterm_screen_reset(screen_, 1);
}

CallerTerminal::~CallerTerminal() { vterm_free(vt_); }

void CallerTerminal::Receive(std::string_view cp437) {
  std::string utf8;
  platform::comm::Utf8Codec().Encode(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(cp437.data()), cp437.size()), utf8);
  vterm_input_write(vt_, utf8.data(), utf8.size());
}

std::string CallerTerminal::RowText(int y) const {
  std::string utf8;
  for (int x = 1; x <= platform::kScreenWidth; ++x) {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{y - 1, x - 1}, &cell);
    // A cell nothing was written to holds 0; reading it as a space keeps later columns in place.
    utf8 += cell.chars[0] == 0 ? std::string(" ") : Utf8Of(cell.chars[0]);
  }
  std::string cp437;
  platform::comm::Utf8Codec().Decode(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()), cp437);
  return cp437;
}

std::uint8_t CallerTerminal::Attribute(int x, int y) const {
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen_, VTermPos{y - 1, x - 1}, &cell);
  int fg = 7;
  int bg = 0;
  // A colour that is not an index keeps the default, 7 on 0; reversed, that becomes 0x70.
  if (VTERM_COLOR_IS_INDEXED(&cell.fg)) fg = PcColour(cell.fg.indexed.idx);
  if (VTERM_COLOR_IS_INDEXED(&cell.bg)) bg = PcColour(cell.bg.indexed.idx);
  if (cell.attrs.reverse) std::swap(fg, bg);
  return static_cast<std::uint8_t>(bg * 16 + fg);
}

int CallerTerminal::CursorX() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.col + 1;
}

int CallerTerminal::CursorY() const {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt_), &pos);
  return pos.row + 1;
}

}  // namespace vel::door::testing
