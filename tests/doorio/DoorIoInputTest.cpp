// Keys from both sides, line input, and the watch that runs in every key wait.

#include <string>

#include "doorio/DoorIoFixture.h"

namespace vel::doorio::testing {
namespace {

TEST_F(DoorIoTest, ReadLineEditing) {
  struct Case {
    const char* name;
    int max_length;
    bool upper_case;
    char echo_mask;
    std::string keys;  // from the caller
    std::string line;
    std::string echoed;
  };
  const Case cases[] = {
      {"plain", 20, false, 0, "Hi there\r", "Hi there", "Hi there"},
      {"ctrl-y takes the last word and its space", 20, false, 0, "abc def\x19\r", "abc",
       "abc def\b \b\b \b\b \b\b \b"},
      {"password", 20, true, '*', "secret\r", "SECRET", "******"},
      {"full line takes only editing keys", 3, false, 0, "abcd\bx\r", "abx", "abc\b \bx"},
      {"tab fills up to the limit", 7, false, 0, "ab\t\t\r", "ab     ", "ab     "},
      {"backspace on an empty line", 5, false, 0, "\bx\r", "x", "x"},
      {"DEL is the backspace of today's terminals", 3, false, 0, "abcd\x7f\x7fx\r", "ax", "abc\b \b\b \bx"},
      {"ctrl-x empties the line", 10, false, 0,
       "abc\x18"
       "d\r",
       "d", "abc\b\b\b   \b\b\bd"},
      {"control codes and escape are dropped", 10, false, 0, "a\x01\x1b[Ab\r", "a[Ab", "a[Ab"},
      {"upper case touches only letters", 10, true, 0, "a1\x82z\r", "A1Z", "A1Z"},
      {"ctrl-y on a single word", 10, false, 0, "word\x19\r", "", "word\b \b\b \b\b \b\b \b"},
      {"longest line is 80", 200, false, 0, std::string(90, 'x') + "\r", std::string(80, 'x'),
       std::string(80, 'x')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenRemote();
    io.state.echoMask = c.echo_mask;
    t.caller().Send(c.keys);
    EXPECT_EQ(io.ReadLine(c.max_length, c.upper_case), c.line);
    EXPECT_EQ(sent(), c.echoed);
  }
}

// Both sides type into the same line: "lo" from the keyboard and, 100 ms later, "ca" from the
// caller. The result is echoed to both, whoever pressed the key.
TEST_F(DoorIoTest, ReadLineTakesKeysFromBothSides) {
  OpenRemote();
  t.keyboard().Type("lo");
  t.Pause(100);
  t.caller().Send("ca\r");
  EXPECT_EQ(io.ReadLine(10, false), "loca");
  EXPECT_EQ(sent(), "loca");
  EXPECT_EQ(t.screen().RowText(1).substr(0, 4), "loca");
}

// Many scan codes are printable codes ('H' up, 'K' left, ';' F1, 'S' Del,
// '#' ALT-H): none of them may end up in the line.
TEST_F(DoorIoTest, ReadLineDropsExtendedKeys) {
  OpenRemote();
  t.keyboard().Type("ab");
  for (const std::uint8_t scan :
       {platform::scan::kUp, platform::scan::kLeft, platform::scan::kRight, platform::scan::kDown,
        platform::scan::kHome, platform::scan::kEnd, platform::scan::kDel, platform::scan::kF1,
        platform::scan::AltLetter('H')}) {
    t.keyboard().Extended(scan);
  }
  // The backspace shows that nothing slipped in: it must remove the 'b'. Had a scan code been
  // stored, the backspace would have taken that instead and the line would not be "ac".
  t.keyboard().Type("\bc\r");
  EXPECT_EQ(io.ReadLine(10, false), "ac");
  EXPECT_EQ(sent(), "ab\b \bc");
  EXPECT_EQ(Row(1).substr(0, 3), "ac ");
}

TEST_F(DoorIoTest, TheWaitGivesTheScanCodeOfAnExtendedKeyNext) {
  OpenRemote();
  t.keyboard().Extended(platform::scan::kF1);
  EXPECT_EQ(NextKey(), (platform::KeyEvent{platform::KeySide::kLocal, true, platform::scan::kF1}));
}

TEST_F(DoorIoTest, TheWaitLeavesLocalKeysWhenTheKeyboardIsNotItsToRead) {
  OpenRemote();
  io.state.localKeyboard = false;
  t.keyboard().Type("L");
  t.Pause(2000);
  t.caller().Send("R");
  EXPECT_EQ(NextKey().code, 'R');
  EXPECT_TRUE(t.keyboard().KeyPressed());
}

TEST_F(DoorIoTest, TheWaitIgnoresTheCallerWhenRemoteInputIsOff) {
  OpenRemote();
  io.state.remoteInput = false;
  t.caller().Send("R");
  t.Pause(500);
  t.keyboard().Type("L");
  EXPECT_EQ(NextKey().code, 'L');
  // The caller's byte is left unread, for when remote input is on again.
  io.state.remoteInput = true;
  EXPECT_EQ(io.Next(Listen::kBothSides, t.clock().MonotonicMs()),
            (DoorEvent{DoorEvent::Kind::kKey, {platform::KeySide::kRemote, false, 'R'}}));
}

TEST_F(DoorIoTest, AWaitForAKeyBlocksInsteadOfPolling) {
  OpenRemote();
  t.Pause(10'000);
  t.caller().Send("k");
  const std::int64_t before = t.clock().MonotonicMs();
  EXPECT_EQ(NextKey().code, 'k');
  EXPECT_EQ(t.clock().MonotonicMs() - before, 10'000);
}

TEST_F(DoorIoTest, TimeLeftZeroEndsTheCallAtTheFirstKeyWait) {
  OpenRemote(0);
  t.keyboard().Type("x");
  try {
    NextKey().code;
    FAIL() << "the call went on";
  } catch (const SessionEnded& ended) {
    EXPECT_EQ(ended.exit_code, kTimeUsedUpExit);
  }
  EXPECT_EQ(sent(), "\033[1;31;40m00:00:00\r\n\r\n* Daily time limit has been exceeded!\r\n");
  EXPECT_EQ(t.screen().RowText(1).substr(0, 8), "00:00:00");
  EXPECT_EQ(t.screen().At(1, 1).attr, 12);
  EXPECT_EQ(t.screen().RowText(3).substr(0, 37), "* Daily time limit has been exceeded!");
  EXPECT_EQ(t.screen().At(1, 3).attr, 12);
  EXPECT_EQ(t.caller().flush_count(), 1);
  EXPECT_EQ(t.caller().release_count(), 1);
  EXPECT_EQ(t.screen().text_attr(), 7);
}

// The count is the caller's minutes, shown as hours, minutes and seconds.
TEST_F(DoorIoTest, TimeLeftIsWatchedInALocalSessionToo) {
  OpenLocal(-61);
  t.keyboard().Type("x");
  EXPECT_THROW(NextKey().code, SessionEnded);
  EXPECT_EQ(t.screen().RowText(1).substr(0, 9), "-01:01:00");
}

// The line typed so far is lost, since the exception leaves ReadLine without a result. "ab" was
// echoed before the drop; the notice that follows appears on the local screen only.
TEST_F(DoorIoTest, CarrierLossInTheMiddleOfReadLine) {
  OpenRemote();
  t.caller().Send("ab");
  t.Pause(3000);
  t.caller().DropCarrier();
  t.caller().Send("never");
  try {
    io.ReadLine(20, false);
    FAIL() << "the call went on";
  } catch (const SessionEnded& ended) {
    EXPECT_EQ(ended.exit_code, kCarrierLostExit);
  }
  EXPECT_FALSE(io.state.online);
  EXPECT_EQ(sent(), "ab");
  EXPECT_EQ(t.screen().RowText(2).substr(0, 15), "* Lost Carrier!");
  EXPECT_EQ(t.screen().At(1, 2).attr, 12);
  // A dead line is neither flushed nor released: nothing may wait on it.
  EXPECT_EQ(t.caller().flush_count(), 0);
  EXPECT_EQ(t.caller().release_count(), 0);
}

TEST_F(DoorIoTest, CarrierLossInTheMiddleOfOutput) {
  OpenRemote();
  std::string big;
  for (int i = 0; i < 2000; ++i)
    big += "\033[1;3" + std::to_string(i % 8) + "mline " + std::to_string(i) + "\r\n";
  t.WriteTextFile("BIG.ANS", big);
  t.caller().DropCarrierNow();
  io.ShowFile("BIG.ANS");
  EXPECT_EQ(io.state.lastError, 0);
  t.keyboard().Type("x");
  EXPECT_THROW(NextKey().code, SessionEnded);
  EXPECT_EQ(t.caller().flush_count(), 0);
  io.WriteLine("after the end", 1);
  EXPECT_EQ(sent().find("after the end"), std::string::npos);
}

TEST_F(DoorIoTest, ATerminationRequestEndsTheCallLikeALostCarrier) {
  OpenLocal();
  t.termination().RequestNow();
  t.keyboard().Type("x");
  EXPECT_THROW(NextKey().code, SessionEnded);
  EXPECT_EQ(t.screen().RowText(2).substr(0, 15), "* Lost Carrier!");
}

TEST_F(DoorIoTest, ATerminationDuringAWaitEndsItThen) {
  OpenRemote();
  t.Pause(30'000);
  t.termination().Request();
  t.caller().Pause(5'000).Send("late");
  const std::int64_t before = t.clock().MonotonicMs();
  EXPECT_THROW(NextKey().code, SessionEnded);
  EXPECT_EQ(t.clock().MonotonicMs() - before, 30'000);
  EXPECT_EQ(t.caller().pending(), 4u);
}

TEST_F(DoorIoTest, ALocalSessionNeverTestsTheCarrier) {
  OpenLocal();
  t.caller().DropCarrierNow();
  t.keyboard().Type("x");
  EXPECT_EQ(NextKey().code, 'x');
}

}  // namespace
}  // namespace vel::doorio::testing
