#pragma once
// The caller's screen as a real terminal emulator (libvterm) draws the bytes
// the door sent, and the check that it matches the local grid cell for cell,
// colours included (a blank's colour is not compared).

#include <gtest/gtest.h>
#include <vterm.h>

#include <array>
#include <memory>
#include <span>
#include <string>

#include "platform/Screen.h"
#include "platform/comm/Utf8Codec.h"
#include "platform/terminal/Cp437.h"

namespace vel::testing {

// ANSI colour index (red = 1, blue = 4) to PC colour (red = 4, blue = 1).
constexpr std::array<int, 8> kPcColourOf = {0, 4, 2, 6, 1, 5, 3, 7};

class CallerTerminal {
 public:
  CallerTerminal() : vt_(vterm_new(platform::kScreenHeight, platform::kScreenWidth), &vterm_free) {
    vterm_set_utf8(vt_.get(), 1);
    vterm_state_set_bold_highbright(vterm_obtain_state(vt_.get()), 1);
    screen_ = vterm_obtain_screen(vt_.get());
    vterm_screen_reset(screen_, 1);
  }
  // The door's CP437 bytes, as a UTF-8 terminal receives them.
  void Receive(const std::string& cp437) {
    std::string utf8;
    platform::comm::Utf8Codec().Encode(
        std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(cp437.data()), cp437.size()),
        utf8);
    vterm_input_write(vt_.get(), utf8.data(), utf8.size());
  }
  char32_t Char(int x, int y) const {
    const VTermScreenCell cell = Cell(x, y);
    return cell.chars[0] == 0 ? U' ' : cell.chars[0];
  }
  std::uint8_t Attribute(int x, int y) const {
    VTermScreenCell cell = Cell(x, y);
    int fg = 7, bg = 0;
    if (VTERM_COLOR_IS_INDEXED(&cell.fg)) fg = PcColour(cell.fg.indexed.idx);
    if (VTERM_COLOR_IS_INDEXED(&cell.bg)) bg = PcColour(cell.bg.indexed.idx);
    if (cell.attrs.reverse) std::swap(fg, bg);
    return static_cast<std::uint8_t>(bg * 16 + fg + (cell.attrs.blink ? 128 : 0));
  }
  int CursorX() const { return Cursor().col + 1; }
  int CursorY() const { return Cursor().row + 1; }

 private:
  static int PcColour(int index) { return kPcColourOf[index & 7] + (index & 8); }
  VTermScreenCell Cell(int x, int y) const {
    VTermScreenCell cell{};
    vterm_screen_get_cell(screen_, VTermPos{y - 1, x - 1}, &cell);
    return cell;
  }
  VTermPos Cursor() const {
    VTermPos pos{};
    vterm_state_get_cursorpos(vterm_obtain_state(vt_.get()), &pos);
    return pos;
  }
  std::unique_ptr<VTerm, decltype(&vterm_free)> vt_;
  VTermScreen* screen_ = nullptr;
};

// rows: the rows compared from the top (the local status bar on row 25 is
// never the caller's).
inline void ExpectSameScreens(const platform::Screen& local, const CallerTerminal& caller,
                              int rows = platform::kScreenHeight) {
  for (int y = 1; y <= rows; ++y) {
    for (int x = 1; x <= platform::kScreenWidth; ++x) {
      const platform::Cell cell = local.At(x, y);
      SCOPED_TRACE("column " + std::to_string(x) + ", line " + std::to_string(y));
      ASSERT_EQ(caller.Char(x, y), platform::terminal::Cp437Glyph(cell.ch));
      if (cell.ch != ' ') {
        ASSERT_EQ(caller.Attribute(x, y), cell.attr);
      }
    }
  }
  EXPECT_EQ(caller.CursorX(), local.cursor_x());
  EXPECT_EQ(caller.CursorY(), local.cursor_y());
}

}  // namespace vel::testing
