// The caller's screen as a real terminal emulator (libvterm) draws the bytes
// DoorIo sent, compared cell by cell with the local grid. (libvterm takes
// ESC[s for setting margins, so the saved cursor is left to the interpreter's
// own tests.)

#include <gtest/gtest.h>
#include <vterm.h>

#include <array>
#include <memory>
#include <string>

#include "doorio/DoorIoFixture.h"
#include "doorio/Pane.h"
#include "platform/comm/Utf8Codec.h"
#include "platform/terminal/Cp437.h"

namespace vel::doorio::testing {
namespace {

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

void ExpectSameScreens(const platform::Screen& local, const CallerTerminal& caller) {
  for (int y = 1; y <= platform::kScreenHeight; ++y) {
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

TEST_F(DoorIoTest, AnAnsiFileLooksTheSameOnTheCallersScreen) {
  std::string art = "\033[2J\033[1;33;44m\xc9";
  art += std::string(30, '\xcd') + "\xbb\r\n";
  art += "\xba\033[0;36m Velmora \033[1;37mpage \033[5;31mnow\033[0m  \033[1;34m\xb0\xb1\xb2\xdb\033[0;44m";
  art += "\033[30C\xba\r\n";
  art += "\033[10;20H\033[1;32mat ten twenty\033[3A\033[4Dup\033[3B!\r\n";
  art += std::string(300, '\xc4') + "\033[0;35m end\r\n";
  art += "\033[0m\033[7mreversed\033[0m \033[22;1Hbottom\033[K";
  t.WriteFile("Art.ANS",
              std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(art.data()), art.size()));
  OpenRemote();
  io.ShowFile("ART.ANS");
  CallerTerminal caller;
  caller.Receive(sent());
  ExpectSameScreens(t.screen(), caller);
}

TEST_F(DoorIoTest, DoorOutputLooksTheSameOnTheCallersScreen) {
  OpenRemote();
  io.SetColour(0x1E);
  io.ClearScreen();
  io.GotoXY(5, 3);
  io.WriteLine("Paging the SysOp \xfe\xfe\xfe", 1);
  io.SetColour(0x8C);
  io.Write("blink");
  io.SetColour(7);
  io.SetBackground(2);
  io.WriteLine(" green", 2);
  io.Write("typo");
  io.EraseBack(2);
  io.ClearToEol();
  CallerTerminal caller;
  caller.Receive(sent());
  ExpectSameScreens(t.screen(), caller);
}

// Two panes in the shape of a split-screen chat, typed into by turns while
// the door draws elsewhere in between: each keeps its text inside itself on
// both screens, wrapping at its edge and scrolling at its bottom.
TEST_F(DoorIoTest, PanesLookTheSameOnTheCallersScreen) {
  OpenRemote();
  io.SetColour(0x07);
  io.ClearScreen();
  Pane top(io, 1, 3, 78, 11, 0x0E);
  Pane bottom(io, 1, 15, 80, 23, 0x1B);
  top.Clear();
  bottom.Clear();
  top.Write("Hello, this is the SysOp speaking.\r\n");
  bottom.Write("hi!");
  io.GotoXY(30, 13);
  io.SetColour(0x4F);
  io.Write(" status in between ");
  top.SetColour(0x0A);
  top.Write(std::string(100, 'w'));  // wraps at column 78
  bottom.SetBackground(2);
  bottom.Write(" and a bell\a");
  for (int line = 0; line < 12; ++line) bottom.Write("\r\nline " + std::to_string(line));  // scrolls
  bottom.Write("\b\bXY");
  top.GotoXY(40, 2);
  top.ClearToEol();
  top.GotoXY(5, 9);
  top.SetColour(0x8C);
  top.Write("blinking at the bottom row");
  bottom.GotoXY(70, 4);
  bottom.ClearToEol();
  io.GotoXY(1, 25);
  io.Write("row 25");
  top.Write("!");

  EXPECT_EQ(Row(3).substr(0, 35), "Hello, this is the SysOp speaking. ");
  EXPECT_EQ(Row(4).substr(0, 40), std::string(39, 'w') + " ");
  EXPECT_EQ(Row(5).substr(0, 23), std::string(22, 'w') + " ");
  EXPECT_EQ(Row(15).substr(0, 7), "line 3 ");
  EXPECT_EQ(Row(23).substr(0, 8), "line XY ");
  EXPECT_EQ(top.WhereX(), 32);
  EXPECT_EQ(top.WhereY(), 9);
  CallerTerminal caller;
  caller.Receive(sent());
  ExpectSameScreens(t.screen(), caller);
}

// Output with the layer's own calls after a pane leaves both screens alike.
TEST_F(DoorIoTest, APaneLeavesBothCursorsAtItsCursor) {
  OpenRemote();
  Pane pane(io, 41, 2, 60, 6, 0x1F);
  pane.Clear();
  pane.Write("right half\r\nsecond");
  io.SetColour(0x0C);
  io.Write("<- here");
  CallerTerminal caller;
  caller.Receive(sent());
  ExpectSameScreens(t.screen(), caller);
  EXPECT_EQ(t.screen().At(47, 3).ch, '<');
}

}  // namespace
}  // namespace vel::doorio::testing
