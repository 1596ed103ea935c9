// The split-screen chat through the test host: what both people see, the
// keys of each side, and the ways out.

#include <gtest/gtest.h>

#include "door/chat/ChatFixture.h"

namespace vel::door::testing {
namespace {

class SplitChatTest : public ChatTest {};

TEST_F(SplitChatTest, BothScreensAgreeAfterTypingWrapCarryOverBackspaceMacroAndRedraw) {
  keys().Type("Hello John, brb ");
  caller().Send("Hi SysOp! ");
  d.t.Pause(100);
  keys().Type(std::string(50, 'a') + " " + std::string(20, 'b') + " wrapped");
  std::string lines = "\r";
  for (int i = 1; i <= 7; ++i) lines += "line " + std::to_string(i) + "\r";
  caller().Send(lines + std::string(70, 'c') + " past the edge");
  d.t.Pause(100);
  keys().Type("\r\b!");
  d.t.Pause(100);
  keys().Key(18);
  d.t.Pause(100);
  keys().Type("after redraw RW.");
  ASSERT_EQ(RunChat(), -1);

  EXPECT_EQ(Cells(3, 1, 27), "Hello John, be right back a");
  EXPECT_EQ(Attr(13, 3), 14);
  // Enter and a backspace went back behind "wrapped"; the text goes on there.
  EXPECT_EQ(Cells(4, 1, 52), std::string(20, 'b') + " wrapped!after redraw RedWhite. ");
  EXPECT_EQ(Attr(43, 4), 4);
  EXPECT_EQ(Attr(46, 4), 15);
  // The caller's window carried its last three lines over; the word that
  // ran past column 78 went on the row below them.
  EXPECT_EQ(Cells(15, 1, 8), "line 6  ");
  EXPECT_EQ(Cells(16, 1, 8), "line 7  ");
  EXPECT_EQ(Cells(17, 1, 77), std::string(70, 'c') + " past  ");
  EXPECT_EQ(Cells(18, 1, 10), "the edge  ");
  EXPECT_EQ(Cells(19, 1, 10), std::string(10, ' '));
  EXPECT_EQ(Attr(1, 18), 10);
  ExpectCallerSeesTheChat();
}

}  // namespace
}  // namespace vel::door::testing
