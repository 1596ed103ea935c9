// The line chat with a caller without ANSI: plain text to the caller, the
// class colours of this chat on the local screen, and its end.

#include <gtest/gtest.h>

#include "door/chat/ChatFixture.h"

namespace vel::door::testing {
namespace {

// Runs the chat for a caller with ANSI off and checks the raw bytes sent to him, the local screen
// and the log. Keys and caller input are queued first, with pauses that set their order, and
// RunChat then plays them. The tests expect -1 when nothing ended the chat and 0 after the SysOp's
// Esc.
class LineChatTest : public ChatTest {
 protected:
  LineChatTest() {
    d.door.state.caller.ansi = false;
    d.door.config.bbsName = "The Board";
  }
};

TEST_F(LineChatTest, TheCallerGetsPlainTextAndBothSidesEchoAsTheyType) {
  // What waits when the chat starts is thrown away.
  caller().Send("lost").Pause(10).Send("Hi\r");
  keys().Pause(10).Type("Yo\bu");
  ASSERT_EQ(RunChat(), -1);
  EXPECT_EQ(d.t.caller().transmitted(),
            "\f\f\r\n\r\nVelmora v3.80  The SysOp Is Here To Chat : \r\n\r\nHi\r\nYo\b \bu");
  // Two newlines after the form feeds put the heading on row 3; two more put the typing on row 5.
  EXPECT_EQ(Row(3).substr(0, 43), "Velmora v3.80  The SysOp Is Here To Chat : ");
  // Attr takes column then row, while Cells takes row, column and length.
  EXPECT_EQ(Attr(1, 3), 9);
  EXPECT_EQ(Row(5).substr(0, 3), "Hi ");
  EXPECT_EQ(Row(6).substr(0, 3), "Yu ");
  EXPECT_EQ(Cells(25, 34, 7), " Ascii ");
}

TEST_F(LineChatTest, ClassesOfThisChatPutSomePunctuationWithNumbersAndUpperCase) {
  const std::string typed = "1:@[_`a~A";
  caller().Pause(10).Send(typed);
  ASSERT_EQ(RunChat(), -1);
  // Here : and @ take the number colour, [ _ and ` the upper-case one, and ~ the lower-case one.
  const std::vector<std::uint8_t> expected = {13, 13, 13, 14, 14, 14, 10, 10, 14};
  for (std::size_t i = 0; i < typed.size(); ++i) {
    SCOPED_TRACE(typed.substr(i, 1));
    EXPECT_EQ(Attr(static_cast<int>(i + 1), 5), expected[i]);
  }
}

TEST_F(LineChatTest, TheCallersEscIsEchoedAndTheChatGoesOn) {
  // With this setting the same Esc ends the split-screen chat; here it must not.
  d.door.config.allowRemoteExit = true;
  caller().Pause(10).Send("a\033b");
  ASSERT_EQ(RunChat(), -1);
  EXPECT_EQ(Row(5).substr(0, 3), "a\033b");
}

TEST_F(LineChatTest, EscFromTheSysopClosesWithTheTextsOfACallerWithoutAnsi) {
  keys().Pause(10).Type("bye").Key(27);
  ASSERT_EQ(RunChat(), 0);
  const std::string& sent = d.t.caller().transmitted();
  // Esc rubs out the last typed letter on the caller's side before the closing text.
  EXPECT_NE(sent.find("bye\b \b\r\n\r\nThe SysOp has terminated chat mode\r\n"), std::string::npos);
  EXPECT_NE(sent.find("\fThank you for using Velmora\r\nNow Returning To The Board\r\n"), std::string::npos);
  EXPECT_EQ(sent.find('\033'), std::string::npos);
  EXPECT_NE(d.Log().find("SysOp Chatted with user [ASCii]"), std::string::npos);
}

TEST_F(LineChatTest, OtherExtendedKeysAndFilteredCodesDoNothing) {
  keys().Pause(10).Extended(59).Alt('T').Type("\x01\x09x");
  ASSERT_EQ(RunChat(), -1);
  EXPECT_EQ(Row(5).substr(0, 2), "x ");
}

}  // namespace
}  // namespace vel::door::testing
