// Key events that say who pressed what, and key waits that end at a deadline.

#include <optional>
#include <string>

#include "doorio/DoorIoFixture.h"

namespace vel::doorio::testing {
namespace {

using platform::KeyEvent;
using platform::KeySide;

std::string Describe(const std::optional<KeyEvent>& key) {
  if (!key) return "nothing";
  return std::string(key->side == KeySide::kLocal ? "local " : "remote ") + (key->extended ? "extended " : "") +
         std::to_string(key->code);
}

TEST_F(DoorIoTest, KeyEventsSayWhichSidePressedWhat) {
  OpenRemote();
  // Due together: the SysOp's keys come first, the caller's after them.
  t.keyboard().Extended(platform::scan::kF1).Type(";");
  t.caller().Send(std::string_view(";\0x", 3));
  t.Pause(100);
  t.keyboard().Alt('h');
  const KeyEvent expected[] = {
      {KeySide::kLocal, true, platform::scan::kF1},
      {KeySide::kLocal, false, ';'},
      {KeySide::kRemote, false, ';'},
      // The caller's NUL is no key.
      {KeySide::kRemote, false, 'x'},
      {KeySide::kLocal, true, platform::scan::AltLetter('H')},
  };
  for (const KeyEvent& key : expected) {
    SCOPED_TRACE(Describe(key));
    EXPECT_EQ(Describe(io.GetKeyEvent()), Describe(key));
  }
}

TEST_F(DoorIoTest, ADeadlineWaitEndsOnTimeOrAtTheFirstKey) {
  struct Case {
    const char* name;
    std::int64_t key_after_ms;  // -1: nothing typed
    bool from_caller;
    std::int64_t deadline_in_ms;
    std::optional<KeyEvent> key;
    std::int64_t returned_after_ms;
  };
  const Case cases[] = {
      {"nothing typed", -1, false, 1500, std::nullopt, 1500},
      {"a local key before the deadline", 300, false, 1500, KeyEvent{KeySide::kLocal, false, 'k'}, 300},
      {"a caller's key before the deadline", 700, true, 1500, KeyEvent{KeySide::kRemote, false, 'k'}, 700},
      {"a key waiting already", 0, true, 1500, KeyEvent{KeySide::kRemote, false, 'k'}, 0},
      {"a key at the deadline itself", 1500, false, 1500, KeyEvent{KeySide::kLocal, false, 'k'}, 1500},
      {"a key after the deadline", 1600, false, 1500, std::nullopt, 1500},
      {"a deadline already passed", -1, false, -10, std::nullopt, 0},
      {"a deadline passed with a key waiting", 0, false, -10, KeyEvent{KeySide::kLocal, false, 'k'}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::TestHost host;
    DoorIo door(host.host(), ending);
    ASSERT_TRUE(door.Open(1, 38400, 60));
    const std::int64_t start = host.clock().MonotonicMs();
    if (c.key_after_ms >= 0) {
      host.Pause(c.key_after_ms);
      if (c.from_caller) {
        host.caller().Send("k");
      } else {
        host.keyboard().Type("k");
      }
    }
    EXPECT_EQ(Describe(door.WaitKeyUntil(start + c.deadline_in_ms)), Describe(c.key));
    EXPECT_EQ(host.clock().MonotonicMs() - start, c.returned_after_ms);
  }
}

TEST_F(DoorIoTest, ADeadlineWaitLeavesKeysThatAreNotItsToRead) {
  OpenRemote();
  io.state.localKeyboard = false;
  t.keyboard().Type("L");
  const std::int64_t start = t.clock().MonotonicMs();
  // The held-back key wakes every wait at once; the wait still ends on time.
  EXPECT_EQ(io.WaitKeyUntil(start + 120), std::nullopt);
  EXPECT_EQ(t.clock().MonotonicMs() - start, 120);
  EXPECT_TRUE(t.keyboard().KeyPressed());
}

TEST_F(DoorIoTest, TheWatchRunsWhileADeadlineWaitWaits) {
  struct Case {
    const char* name;
    bool terminate;  // the BBS asked the door to end; else the carrier drops after 400 ms
    std::int64_t ended_after_ms;
  };
  for (const Case& c : {Case{"carrier lost", false, 400}, Case{"termination requested", true, 0}}) {
    SCOPED_TRACE(c.name);
    platform::testing::TestHost host;
    DoorIo door(host.host(), ending, [&] { return c.terminate; });
    ASSERT_TRUE(door.Open(1, 38400, 60));
    const std::int64_t start = host.clock().MonotonicMs();
    host.Pause(400);
    host.caller().DropCarrier();
    try {
      door.WaitKeyUntil(start + 5000);
      FAIL() << "the call went on";
    } catch (const SessionEnded& ended) {
      EXPECT_EQ(ended.exit_code, 0);
    }
    EXPECT_EQ(host.clock().MonotonicMs() - start, c.ended_after_ms);
    EXPECT_NE(host.screen().RowText(2).find("* Lost Carrier!"), std::string::npos);
  }
}

}  // namespace
}  // namespace vel::doorio::testing
