// What a pane sends, and where, when the layer's switches or the caller's
// terminal leave it only one side or only plain text. (That both screens
// agree cell for cell is the caller-screen test's.)

#include "doorio/Pane.h"

#include <string>

#include "doorio/DoorIoFixture.h"

namespace vel::doorio::testing {
namespace {

TEST_F(DoorIoTest, APaneKeepsItsTextInsideItself) {
  OpenRemote();
  Pane pane(io, 75, 24, 90, 30, 0x07);  // held inside the screen: columns 75-80, rows 24-25
  EXPECT_EQ(pane.width(), 6);
  EXPECT_EQ(pane.height(), 2);
  pane.Write("abcdefgh\r\nxyz\r\n1");
  // Two wraps and a scroll later: the second row's text went up, the last line below it.
  EXPECT_EQ(Row(24).substr(74), "xyz   ");
  EXPECT_EQ(Row(25).substr(74), "1     ");
  EXPECT_EQ(Row(23).substr(74), "      ");
  EXPECT_EQ(pane.At(1, 1).ch, 'x');
  pane.GotoXY(7, 1);  // outside: ignored
  pane.GotoXY(0, 2);
  EXPECT_EQ(pane.WhereX(), 2);
  EXPECT_EQ(pane.WhereY(), 2);
  EXPECT_EQ(t.screen().cursor_x(), 76);
  EXPECT_EQ(t.screen().cursor_y(), 25);
}

TEST_F(DoorIoTest, APaneFollowsTheLayersSwitchesAndTheCallersTerminal) {
  struct Case {
    const char* name;
    bool ansi;
    bool local_output;
    bool remote_output;
    std::string sent;
    std::string row_2;  // columns 11-16 of the local screen
  };
  const Case cases[] = {
      {"ANSI caller", true, true, true, "\033[2;11H\033[1;33;40mab\033[3;11Hcd", "ab    "},
      {"caller without ANSI: text and line breaks only", false, true, true, "ab\r\ncd", "ab    "},
      {"nothing to the caller", true, true, false, "", "ab    "},
      {"text not on the local screen", true, false, true, "\033[2;11H\033[1;33;40mab\033[3;11Hcd", "      "},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::TestHost host;
    DoorIo door(host.host(), ending);
    ASSERT_TRUE(door.Open(1, 38400, 60));
    host.caller().ClearTransmitted();
    door.state.ansi = c.ansi;
    door.state.localOutput = c.local_output;
    door.state.remoteOutput = c.remote_output;
    Pane pane(door, 11, 2, 16, 4, 0x0E);
    pane.Write("ab\r\ncd");
    EXPECT_EQ(host.caller().transmitted(), c.sent);
    EXPECT_EQ(host.screen().RowText(2).substr(10, 6), c.row_2);
    // The cursor moves locally whatever the switches say.
    EXPECT_EQ(host.screen().cursor_x(), 13);
    EXPECT_EQ(host.screen().cursor_y(), 3);
  }
}

TEST_F(DoorIoTest, APaneDrawsNothingBeforeTheLayerIsOpen) {
  Pane pane(io, 1, 1, 10, 2);
  pane.Clear();
  pane.Write("early");
  EXPECT_EQ(Row(1).substr(0, 5), "     ");
  EXPECT_EQ(pane.At(1, 1).ch, ' ');
}

}  // namespace
}  // namespace vel::doorio::testing
