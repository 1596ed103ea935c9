// The page loop on its own: one tune line per pass, the SysOp's keys and the
// caller's Ctrl-K looked at after each line, the countdown falling at most
// once per line, the bell every two seconds.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "OpenDoor.h"
#include "door/paging/PageTuneLoop.h"

namespace vel::door::testing {
namespace {

// Opens a door with the tune already written to T.VEL, so a test only has to script its keys and
// call Play. The page settings are made after OpenDoor is built and before the loop reads them;
// co-SysOp 3 gets a name here, while co-SysOp 2 does not.
struct PageRun {
  explicit PageRun(const std::string& tune, std::int16_t countdown = 30) {
    d.t.WriteTextFile("T.VEL", tune);
    d.door.state.pageCountdown = countdown;
    d.door.config.coSysopName3 = "Mary";
    d.door.config.beepRemotely = true;
    d.door.config.useCountdownBar = true;
    d.door.state.sysopChatName = "System Operator";
  }
  // Measures on the test's own clock, the same one the scripted pauses run on, so the bounds in
  // the tests do not depend on the speed of the machine.
  std::int64_t Play() {
    const std::int64_t start = d.t.clock().MonotonicMs();
    PlayPageTune(d.door, "T.VEL");
    return d.t.clock().MonotonicMs() - start;
  }
  // Counts the starts of notes: the end of a note is an event of its own with frequency 0 and
  // never matches a pitch.
  int Tones(int frequency_hz) {
    const auto& events = d.t.speaker().events();
    return static_cast<int>(std::count_if(events.begin(), events.end(),
                                          [&](const auto& e) { return e.frequency_hz == frequency_hz; }));
  }
  OpenDoor d;
};

TEST(PageTuneLoop, KeysEndThePageAfterTheCurrentNote) {
  struct Case {
    const char* name;
    std::string sysop_keys;
    std::string caller_keys;
    bool answered;
    bool ended_by_sysop;
    bool caller_aborted;
    std::string chat_name;
  };
  const Case cases[] = {
      {"C answers", "C", "", true, true, false, "System Operator"},
      {"c answers too", "c", "", true, true, false, "System Operator"},
      {"3 answers for co-SysOp 3", "3", "", true, true, false, "Mary"},
      {"2 with an empty name does nothing", "2", "", false, false, false, "System Operator"},
      {"A aborts", "a", "", false, true, false, "System Operator"},
      {"the caller's Ctrl-K aborts", "", "\x0B", false, false, true, "System Operator"},
      {"other caller keys are lost", "", "xyz\r", false, false, false, "System Operator"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageRun run("TONE 440 100\r\n");
    // Moves the script on, so that the keys below fall due at 3 s, in the middle of a note.
    run.d.t.Pause(3000);
    run.d.t.keyboard().Type(c.sysop_keys);
    run.d.t.caller().Send(c.caller_keys);
    const std::int64_t took_ms = run.Play();
    const auto& state = run.d.door.state;
    EXPECT_EQ(state.answered, c.answered);
    EXPECT_EQ(state.pageEndedBySysop, c.ended_by_sysop);
    EXPECT_EQ(state.callerAborted, c.caller_aborted);
    EXPECT_EQ(state.sysopChatName, c.chat_name);
    const bool ended_early = c.ended_by_sysop || c.caller_aborted;
    if (ended_early) {
      // Taken after the note that was sounding at 3 s: the fourth.
      EXPECT_EQ(run.Tones(440), 3);
      // A TONE of 100 lasts a little over a second, so the third note runs from about 2.1 s to 3.2
      // s. The key at 3 s is looked at when that note ends, hence a result between 3000 and 3300.
      EXPECT_GT(took_ms, 3000);
      EXPECT_LT(took_ms, 3300);
    } else {
      EXPECT_EQ(state.pageCountdown, 0);
      // Keys without a meaning must be read and dropped; left in the buffer, they would reach
      // whatever reads the caller next.
      EXPECT_EQ(run.d.t.caller().pending(), 0u);
    }
    // However the page ends, the last speaker event has to be a silence, or the tone would sound
    // on after the loop.
    EXPECT_TRUE(run.d.t.speaker().events().empty() || run.d.t.speaker().events().back().frequency_hz == 0);
  }
}

TEST(PageTuneLoop, SSilencesTheNextNotesAndBringsThemBack) {
  PageRun run("TONE 440 100\r\n");
  // Each pause counts from the one before it: S is due at 2.5 s, s at 5.5 s and C at 9.5 s.
  run.d.t.Pause(2500);
  run.d.t.keyboard().Type("S");
  run.d.t.Pause(3000);
  run.d.t.keyboard().Type("s");
  run.d.t.Pause(4000);
  run.d.t.keyboard().Type("C");
  run.Play();
  // Notes 1 to 3 sound, then about three are silent, then they sound again.
  std::vector<std::int64_t> starts;
  for (const auto& e : run.d.t.speaker().events()) {
    if (e.frequency_hz == 440) starts.push_back(e.time_ms - run.d.t.speaker().events().front().time_ms);
  }
  ASSERT_GE(starts.size(), 5u);
  EXPECT_LT(starts[2], 2500);
  EXPECT_GT(starts[3], 5000);
  // Two presses of S cancel each other, so the sound is on again at the end.
  EXPECT_TRUE(run.d.door.state.soundOn);
}

TEST(PageTuneLoop, TheCountdownFallsOncePerLineSoLongNotesStretchThePage) {
  struct Case {
    const char* name;
    std::string tune;
    std::int64_t min_ms;
    std::int64_t max_ms;
  };
  const Case cases[] = {
      {"short notes: about the page's 30 seconds", "TONE 440 20\r\nTONE 660 20\r\n", 29000, 31000},
      {"three-second notes: 30 lines of them", "TONE 440 300\r\n", 97000, 100000},
      {"only rests and comments: silent, still 30 seconds", "WAIT 50\r\nREM a note\r\nWAIT 4\r\n", 29000,
       31000},
      {"nothing that takes time", "REM nothing\r\nWAIT 4\r\n", 29000, 31000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PageRun run(c.tune);
    // The countdown starts at 30. Notes of 0.2 s need several lines for each second, so the page
    // takes about 30 s; notes of about 3.3 s lower it by only one each, so 30 of them take about
    // 99 s.
    const std::int64_t took_ms = run.Play();
    EXPECT_GE(took_ms, c.min_ms);
    EXPECT_LE(took_ms, c.max_ms);
    EXPECT_EQ(run.d.door.state.pageCountdown, 0);
    // One full block per second of the countdown, and the bell on even seconds.
    const std::string sent = run.d.t.caller().transmitted();
    EXPECT_EQ(std::count(sent.begin(), sent.end(), '\xDB'), 30);
    EXPECT_EQ(std::count(sent.begin(), sent.end(), '\a'), 15);
  }
}

TEST(PageTuneLoop, ATuneThatCannotBeOpenedGivesASilentPageWithItsCountdown) {
  // Uses OpenDoor directly, because PageRun would write a tune file.
  OpenDoor d;
  d.door.state.pageCountdown = 10;
  const std::int64_t start = d.t.clock().MonotonicMs();
  PlayPageTune(d.door, "GONE.VEL");
  EXPECT_EQ(d.door.state.pageCountdown, 0);
  EXPECT_NEAR(d.t.clock().MonotonicMs() - start, 10000, 1000);
  EXPECT_TRUE(d.t.speaker().events().empty());
}

// The countdown is tested after a line has played, so one note of about 1.1 s still sounds; the
// limit of 1200 ms leaves no room for a second. With -5, a test for exactly zero would miss the
// end.
TEST(PageTuneLoop, ACountdownOfZeroOrLessEndsAfterOneLine) {
  for (const std::int16_t countdown : {0, -5}) {
    SCOPED_TRACE(countdown);
    PageRun run("TONE 440 100\r\n", countdown);
    EXPECT_LT(run.Play(), 1200);
  }
}

TEST(PageTuneLoop, ALostCarrierEndsThePageWithSeven) {
  PageRun run("TONE 440 100\r\n");
  run.d.t.Pause(4000);
  run.d.t.caller().DropCarrier();
  // The lost line ends the door from inside the loop, so the exit code is caught around Play. At 4
  // s the fourth note is sounding, and the limit of five leaves room for one more.
  EXPECT_EQ(run.d.ExitCodeOf([&] { run.Play(); }), 7);
  EXPECT_LE(run.Tones(440), 5);
}

}  // namespace
}  // namespace vel::door::testing
