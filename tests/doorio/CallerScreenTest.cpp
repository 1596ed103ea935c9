// The caller's screen as a real terminal emulator (libvterm) draws the bytes
// DoorIo sent, compared cell by cell with the local grid. (libvterm takes
// ESC[s for setting margins, so the saved cursor is left to the interpreter's
// own tests.)

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>

#include "doorio/AnsiSequences.h"
#include "doorio/DoorIoFixture.h"
#include "doorio/Pane.h"
#include "tests/support/CallerTerminal.h"

namespace vel::doorio::testing {
namespace {

using door::testing::CallerTerminal;
using door::testing::ExpectSameScreens;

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

// Every change of foreground from one colour to another, each shown by a
// character in the colour it left and one in the colour it set.
TEST_F(DoorIoTest, ForegroundChangesLookTheSameOnTheCallersScreen) {
  OpenRemote();
  io.SetColour(7);
  io.ClearScreen();
  for (std::uint8_t from = 0; from < 16; ++from) {
    for (std::uint8_t to = 0; to < 16; ++to) {
      io.ChangeForeground(from);
      io.Write("x");
      io.ChangeForeground(to);
      io.Write("y");
    }
  }
  CallerTerminal caller;
  caller.Receive(sent());
  ExpectSameScreens(t.screen(), caller);
}

// Bytes with colours of their own between two settings of the same colour:
// the second still shows that colour on the caller's screen.
TEST_F(DoorIoTest, AColourSetAgainAfterBytesWithColoursOfTheirOwnLooksTheSameOnTheCallersScreen) {
  struct Case {
    const char* name;
    std::function<void(DoorIo&, platform::testing::TestHost&)> between;
  };
  using Host = platform::testing::TestHost;
  const Case cases[] = {
      {"ANSI text", [](DoorIo& door_io, Host&) { door_io.WriteAnsi("\033[0;31mred", 0); }},
      {"a display file", [](DoorIo& door_io, Host&) { door_io.ShowFile("RED.ANS"); }},
      {"bytes sent as they stand", [](DoorIo& door_io, Host&) { door_io.WriteRemote("\033[0;31m", 0); }},
      {"a port primitive's text", [](DoorIo& door_io, Host&) { door_io.PortSendText(1, "\033[0;31m"); }},
      // The caller's own program (an editor) writes on his line itself.
      {"a program on the caller's line",
       [](DoorIo& door_io, Host& host) {
         host.caller().set_descriptor(7);
         ASSERT_TRUE(door_io.LendLineToChild().has_value());
         constexpr std::string_view kRed = "\033[0;31m";
         host.caller().Transmit(std::span(reinterpret_cast<const std::uint8_t*>(kRed.data()), kRed.size()));
         door_io.ReturnLineFromChild();
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::TestHost host;
    DoorIo door(host.host(), ending);
    ASSERT_TRUE(door.Open(1, 38400, 60));
    host.WriteTextFile("Red.ANS", "\033[0;31mred");
    door.SetColour(0x1E);
    door.ClearScreen();
    door.Write("first ");
    c.between(door, host);
    door.SetColour(0x1E);
    door.Write(" again");
    CallerTerminal caller;
    caller.Receive(host.caller().transmitted());
    ExpectSameScreens(host.screen(), caller);
  }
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

// A move from where the caller's cursor is known to stand lands where the
// full position would, and never costs more than it.
TEST_F(DoorIoTest, AShortMoveLandsWhereTheFullPositionWould) {
  struct Case {
    const char* name;
    int from_x, from_y, x, y;
  };
  const Case cases[] = {
      {"the next row's start", 77, 15, 1, 16}, {"nine rows down at the first column", 1, 15, 1, 24},
      {"back along the row", 40, 3, 37, 3},    {"far back along the row", 70, 3, 2, 3},
      {"forward along the row", 5, 9, 60, 9},  {"up to the left", 19, 23, 1, 15},
      {"down to the right", 3, 2, 79, 20},     {"up one", 12, 12, 12, 11},
      {"to the end of a row", 1, 1, 79, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::TestHost host;
    DoorIo door(host.host(), ending);
    ASSERT_TRUE(door.Open(1, 38400, 60));
    door.state.ansi = true;
    for (int y = 1; y <= 24; ++y) {
      door.GotoXY(1, y);
      door.Write(std::string(79, static_cast<char>('A' + y - 1)));
    }
    door.GotoXY(c.from_x, c.from_y);
    const std::size_t before = host.caller().transmitted().size();
    door.GotoXYFrom(c.from_x, c.from_y, c.x, c.y);
    EXPECT_LE(host.caller().transmitted().size() - before, CursorSequence(c.x, c.y).size());
    door.Write("*");
    CallerTerminal caller;
    caller.Receive(host.caller().transmitted());
    ExpectSameScreens(host.screen(), caller);
    EXPECT_EQ(host.screen().At(c.x, c.y).ch, '*');
  }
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
