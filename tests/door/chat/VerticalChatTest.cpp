// The vertical chat through the test host: the two columns on both screens,
// its own edges, colours and macro rights, and the way back to the split
// screen.

#include <gtest/gtest.h>

#include "door/chat/ChatFixture.h"

namespace vel::door::testing {
namespace {

class VerticalChatTest : public ChatTest {
 protected:
  VerticalChatTest() { d.door.state.verticalLayout = true; }
};

TEST_F(VerticalChatTest, BothScreensAgreeAfterTypingWrapCarryOverBackspaceMacroAndRedraw) {
  keys().Type("Hello John, brb ");
  caller().Send("Hi SysOp! ");
  d.t.Pause(100);
  keys().Type(std::string(10, 'a') + " " + std::string(20, 'b') + " wrapped");
  std::string lines = "\r";
  for (int i = 1; i <= 18; ++i) lines += "line " + std::to_string(i) + "\r";
  caller().Send(lines + std::string(32, 'c') + " past");
  d.t.Pause(100);
  keys().Type("\r\b!");
  d.t.Pause(100);
  keys().Key(18);
  d.t.Pause(100);
  keys().Type(" RW.");
  ASSERT_EQ(RunChat(), -1);

  EXPECT_EQ(Cells(3, 2, 37), "Hello John, be right back aaaaaaaaaa ");
  EXPECT_EQ(Attr(14, 3), 14);
  // The expansion would not fit behind "wrapped!": it starts the next row.
  EXPECT_EQ(Cells(4, 2, 37), std::string(20, 'b') + " wrapped! " + std::string(7, ' '));
  EXPECT_EQ(Cells(5, 2, 10), "RedWhite. ");
  EXPECT_EQ(Attr(2, 5), 4);
  EXPECT_EQ(Attr(5, 5), 15);
  // The caller's column carried lines 18 to 20 to the top and the word past
  // its edge below them; the SysOp's column was left alone.
  EXPECT_EQ(Cells(3, 42, 8), "line 17 ");
  EXPECT_EQ(Cells(4, 42, 8), "line 18 ");
  EXPECT_EQ(Cells(5, 42, 36), std::string(32, 'c') + "    ");
  EXPECT_EQ(Cells(6, 42, 5), "past ");
  EXPECT_EQ(Attr(42, 6), 10);
  EXPECT_EQ(Cells(6, 2, 10), std::string(10, ' '));
  const auto side = static_cast<std::uint8_t>(d.door.config.chatBorder[5]);
  EXPECT_EQ(d.t.screen().At(39, 5).ch, side);
  EXPECT_EQ(d.t.screen().At(79, 5).ch, side);
  ExpectCallerSeesTheChat();
}

TEST_F(VerticalChatTest, TheLeftColumnKeepsTheSysopsColoursWhateverTheSplitScreenOwners) {
  d.door.config.chatInTopWindow = false;
  keys().Type("Sys").Key(18);
  caller().Send("Usr");
  ASSERT_EQ(RunChat(), -1);
  EXPECT_EQ(Cells(3, 2, 3), "Sys");
  EXPECT_EQ(Attr(2, 3), 7);
  EXPECT_EQ(Attr(3, 3), 15);
  EXPECT_EQ(Cells(3, 42, 3), "Usr");
  EXPECT_EQ(Attr(42, 3), 14);
  EXPECT_EQ(Attr(43, 3), 10);
  ExpectCallerSeesTheChat();
}

TEST_F(VerticalChatTest, AltF3DoesNothingHereAndAltF2GoesBackToAnEmptySplitScreen) {
  keys().Extended(106).Type("left").Extended(105).Type("top");
  ASSERT_EQ(RunChat(), -1);
  EXPECT_TRUE(d.door.state.splitLayout);
  EXPECT_FALSE(d.door.state.verticalLayout);
  EXPECT_EQ(Cells(3, 1, 9), "top      ");
  ExpectCallerSeesTheChat();
}

// The caller's last key is "j", the byte ALT-F3's scan code shares: the
// SysOp's ALT-F2 still goes to the split screen.
TEST_F(VerticalChatTest, AltF2GoesToTheSplitScreenWhateverTheCallerTypedLast) {
  caller().Send("j");
  d.t.Pause(100);
  keys().Extended(105).Type("top");
  ASSERT_EQ(RunChat(), -1);
  EXPECT_TRUE(d.door.state.splitLayout);
  EXPECT_FALSE(d.door.state.verticalLayout);
  EXPECT_EQ(Cells(3, 1, 9), "top      ");
  ExpectCallerSeesTheChat();
}

TEST(VerticalChatMacroTest, LocalModeDoesNotOpenTheSysopsMacrosToTheRightColumn) {
  ChatRun run(OpenDoor::Line::kLocal);
  run.d.door.state.verticalLayout = true;
  run.d.door.config.emergencySecurity = 100;
  run.d.door.state.macros[0] = ChatMacro("YO", "hello", 14, kCreatorSysopOnly);
  run.keys().Type("yo ").Key(19).Type("yo ");
  ASSERT_EQ(run.RunChat(), -1);
  EXPECT_EQ(run.Cells(3, 2, 6), "hello ");
  EXPECT_EQ(run.Cells(3, 42, 6), "yo    ");
}

TEST_F(VerticalChatTest, TheGreetingIsShownCutToTheColumn) {
  d.door.config.greetingString = std::string(60, 'g');
  keys().Type("x");
  ASSERT_EQ(RunChat(), -1);
  const std::string side(1, d.door.config.chatBorder[5]);
  EXPECT_EQ(Cells(3, 1, 40), side + std::string(37, 'g') + side + "\333");
  EXPECT_EQ(Cells(4, 2, 2), "x ");
  ExpectCallerSeesTheChat();
}

}  // namespace
}  // namespace vel::door::testing
