// The call's forced ends (hang-up, lockout, lost carrier, time used up, the
// thank-you exit), the bell and the line noise.

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "DoorScenario.h"
#include "OpenDoor.h"
#include "door/base/CallEnds.h"
#include "door/base/ExitInfoRecord.h"

namespace vel::door::testing {
namespace {

// An empty log gives an empty string, so a check on the last line fails with a message instead of
// calling back() on an empty vector.
std::string LastLogLine(const std::string& log) {
  const auto lines = UnstampedLogLines(log);
  return lines.empty() ? "" : lines.back();
}

TEST(CallEnds, EachEndShowsItsBoxAndLeavesWithItsCode) {
  struct Case {
    const char* name;
    std::function<void(DoorContext&)> end;
    int exit_code;
    std::string line2;
    bool hung_up;
    std::int64_t shown_ms;  // at least this long before the screen clears
  };
  const Case cases[] = {
      {"ALT-H", HangUpCaller, 0, "     SysOp Key: ALT-H     ", true, 1500},
      {"ALT-B", LockOutCaller, 0, "    SysOp Key : ALT-B     ", true, 1500},
      {"lost carrier", EndCarrierLost, 7, "    Error Occurred!       ", false, 2200},
      {"time used up", EndTimeExpired, 9, "     Time Expired!        ", false, 1900},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Each case gets its own door, because the log, the transmitted bytes and the DTR changes pile
    // up within one.
    OpenDoor d;
    // The screen is cleared at the end; look at the box while it is up.
    std::string line2;
    // The hook runs whenever the simulated clock moves on. The first run takes columns 27 to 52 of
    // row 13, and from then on line2 is no longer empty, so the cleared screen cannot replace the
    // box text.
    d.t.clock().set_after_advance([&] {
      if (line2.empty()) line2 = d.t.screen().RowText(13).substr(26, 26);
    });
    const std::int64_t start = d.t.clock().MonotonicMs();
    EXPECT_EQ(d.ExitCodeOf([&] { c.end(d.door); }), c.exit_code);
    EXPECT_EQ(line2, c.line2);
    EXPECT_GE(d.t.clock().MonotonicMs() - start, c.shown_ms);
    // The node's console socket is free for the next caller's door before the pauses.
    ASSERT_TRUE(d.t.consoles().released_at_ms().has_value());
    // Equal to start, not merely close to it: the release has to come before the simulated clock
    // moves at all, so one placed after any pause would fail here.
    EXPECT_EQ(*d.t.consoles().released_at_ms(), start);
    const auto transcript = d.t.caller().transmitted();
    EXPECT_NE(transcript.find("\033[2J"), std::string::npos);
    // Comparing the two booleans checks both directions: ALT-H and ALT-B must touch DTR, while the
    // lost carrier and the expired time must leave it alone.
    EXPECT_EQ(!d.t.caller().dtr_changes().empty(), c.hung_up);
    EXPECT_TRUE(LastLogLine(d.Log()).ends_with(" VEL- John Smith exited Velmora")) << d.Log();
    EXPECT_TRUE(d.t.screen().blink());
  }
}

TEST(CallEnds, LockoutWritesSecurityZeroIntoTheBbssCopyOfTheRecord) {
  OpenDoor d;
  std::vector<std::uint8_t> bytes(kExitInfoSize, 0);
  bytes[691] = 100;  // security level
  bytes[2000] = 0x5A;
  d.t.WriteFile("EXITINFO.BBS", bytes);
  d.door.state.raMode = true;
  // The file is attached before its second write. A lockout that wrote back a whole record held
  // from this moment would lose the 0x33 at offset 2001, so the checks below pass only if the
  // security bytes alone are changed.
  d.door.exitInfo.Attach(d.t.files().Open("EXITINFO.BBS", platform::OpenMode::kReadWrite));
  // The BBS's copy changed while the door ran (a SysOp edit elsewhere).
  bytes[2001] = 0x33;
  d.t.WriteFile("EXITINFO.BBS", bytes);
  EXPECT_EQ(d.ExitCodeOf([&] { LockOutCaller(d.door); }), 0);
  const auto after = d.t.ReadFile("EXITINFO.BBS").value();
  ASSERT_EQ(after.size(), kExitInfoSize);
  EXPECT_EQ(after[691], 0);
  EXPECT_EQ(after[692], 0);
  EXPECT_EQ(after[2000], 0x5A);
  EXPECT_EQ(after[2001], 0x33);
  EXPECT_FALSE(d.door.exitInfo.is_open());
}

// Unlike the test before, this one neither sets raMode nor attaches the record. The level of 100
// must then survive in the file, while the DTR change shows that the caller was still hung up.
TEST(CallEnds, LockoutOutsideRemoteAccessOnlyHangsUp) {
  OpenDoor d;
  std::vector<std::uint8_t> bytes(kExitInfoSize, 0);
  bytes[691] = 100;
  d.t.WriteFile("EXITINFO.BBS", bytes);
  EXPECT_EQ(d.ExitCodeOf([&] { LockOutCaller(d.door); }), 0);
  EXPECT_EQ(d.t.ReadFile("EXITINFO.BBS").value()[691], 100);
  EXPECT_FALSE(d.t.caller().dtr_changes().empty());
}

TEST(CallEnds, AHangUpThatLeavesTheCarrierIsTriedOnceMore) {
  OpenDoor d;
  // The carrier stays up although DTR drops, so the first hang-up has no effect and the second one
  // is provoked.
  d.t.caller().set_dtr_drops_carrier(false);
  EXPECT_EQ(d.ExitCodeOf([&] { HangUpCaller(d.door); }), 0);
  const std::string sent = d.t.caller().transmitted();
  std::size_t hayes = 0;
  // The search goes on one character after each hit, so every ATH0 is counted once. Two hang-ups
  // of three attempts make the six expected below.
  for (std::size_t at = sent.find("ATH0"); at != std::string::npos; at = sent.find("ATH0", at + 1)) ++hayes;
  EXPECT_EQ(hayes, 6u);  // three attempts each time
}

TEST(CallEnds, TheCarrierTestEndsWithSevenOnlyOnARemoteLine) {
  {
    OpenDoor d;
    // The expected -1 stands for a check that let the door go on. The same call on the same door
    // gives 7 once the carrier is gone.
    EXPECT_EQ(d.ExitCodeOf([&] { CheckCarrier(d.door); }), -1);
    d.t.caller().DropCarrierNow();
    EXPECT_EQ(d.ExitCodeOf([&] { CheckCarrier(d.door); }), 7);
  }
  {
    OpenDoor d(OpenDoor::Line::kLocal);
    d.t.caller().DropCarrierNow();
    EXPECT_EQ(d.ExitCodeOf([&] { CheckCarrier(d.door); }), -1);
  }
}

TEST(CallEnds, ThankYouExitReturnsTheCallerWithoutHangingUp) {
  struct Case {
    bool ansi;
    std::vector<std::string> rows;
  };
  // With ANSI the text starts on row 2, so the blank first row is part of the expectation; without
  // it the text starts on row 1 and has no version number.
  const Case cases[] = {
      {true, {"", "Thank you for using Velmora v3.80", "Now Returning To The Board"}},
      {false, {"Thank you for using Velmora", "Now Returning To The Board"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.ansi ? "ANSI" : "ASCII");
    OpenDoor d;
    d.door.state.caller.ansi = c.ansi;
    std::vector<std::string> seen;
    d.t.clock().set_after_advance([&] {
      // Only the first clock step is recorded, while the message is still up; later steps find
      // seen filled and leave it alone.
      if (!seen.empty()) return;
      for (int y = 1; y <= static_cast<int>(c.rows.size()); ++y) {
        std::string row = d.t.screen().RowText(y);
        // Trailing blanks go. In an all-blank row find_last_not_of gives npos, and adding 1 wraps
        // it to 0, so the whole row is erased and matches the empty first row of the ANSI case.
        row.erase(row.find_last_not_of(' ') + 1);
        seen.push_back(row);
      }
    });
    const std::int64_t start = d.t.clock().MonotonicMs();
    EXPECT_EQ(d.ExitCodeOf([&] { ThankYouExit(d.door); }), 0);
    EXPECT_EQ(seen, c.rows);
    // The optional itself is compared with start, so a console that was never released fails here
    // too.
    EXPECT_EQ(d.t.consoles().released_at_ms(), start);
    EXPECT_TRUE(d.t.caller().dtr_changes().empty());
    EXPECT_NE(d.t.caller().transmitted().find("Now Returning To "), std::string::npos);
  }
}

TEST(CallerBell, RingsTwiceAndPlaysItsTuneOnlyLocallyWhenAllowed) {
  {
    OpenDoor d;
    // The beep is allowed here, so it is the remote line alone that keeps the speaker silent.
    d.door.config.allowCtrlGBeep = true;
    RingCallerBell(d.door);
    EXPECT_EQ(d.t.caller().transmitted(), "\a\a");
    EXPECT_TRUE(d.t.speaker().events().empty());
  }
  {
    // A caller without a name is no maker either.
    OpenDoor d;
    d.door.state.caller.fullName = "";
    RingCallerBell(d.door);
    EXPECT_TRUE(d.t.speaker().events().empty());
  }
  {
    OpenDoor d(OpenDoor::Line::kLocal);
    d.door.config.allowCtrlGBeep = true;
    RingCallerBell(d.door);
    const std::vector<platform::RecordingSpeaker::Event> expected = {{0, 602},   {100, 676}, {200, 534},
                                                                     {290, 268}, {380, 402}, {490, 0}};
    auto events = d.t.speaker().events();
    // Event times are made relative to the first event, so the tune may start at any clock value.
    // With no events start is 0, and the comparison fails without front() being called on an empty
    // vector.
    const std::int64_t start = events.empty() ? 0 : events.front().time_ms;
    for (auto& e : events) e.time_ms -= start;
    EXPECT_EQ(events, expected);
  }
  {
    OpenDoor d(OpenDoor::Line::kLocal);
    d.door.config.allowCtrlGBeep = true;
    // Everything else is as in the block above, so the silence comes from soundOn alone.
    d.door.state.soundOn = false;
    RingCallerBell(d.door);
    EXPECT_TRUE(d.t.speaker().events().empty());
  }
}

TEST(LineNoise, SendsHighCharactersButNeverABell) {
  for (int run = 0; run < 20; ++run) {
    SCOPED_TRACE(run);
    OpenDoor d;
    // Every run starts at another clock time, run 2 for example 15838 ms later than run 0, so
    // noise that depends on the clock can differ between runs.
    d.t.clock().Advance(run * 7919);
    LineNoise(d.door);
    const std::string sent = d.t.caller().transmitted();
    // The first H closes the cursor move that starts with ESC [, so what follows it is the noise
    // itself.
    const std::size_t moved = sent.find('H');
    ASSERT_TRUE(sent.starts_with("\033[")) << sent;
    ASSERT_NE(moved, std::string::npos);
    const std::string noise = sent.substr(moved + 1);
    EXPECT_GE(noise.size(), 1u);
    EXPECT_LE(noise.size(), 30u);
    EXPECT_EQ(noise.find('\a'), std::string::npos);
    for (char c : noise) {
      // Where char is signed, a character such as 130 would read as -126 and slip through the test
      // for 18 or less; the cast keeps it at 130, which fails as it should.
      const auto code = static_cast<std::uint8_t>(c);
      EXPECT_TRUE(code >= 147 || code <= 18) << int(code);
    }
  }
}

}  // namespace
}  // namespace vel::door::testing
