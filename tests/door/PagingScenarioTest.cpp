// Whole pages through the test host: the caller on COM1 types a reason, the
// tune plays while the countdown runs, and the SysOp answers, aborts or lets
// it run out. Both screens, the log, EXITINFO.BBS, UserOn.BBS, the exit code
// and what the speaker played.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "PagingScenario.h"
#include "door/base/StatusBar.h"
#include "platform/testing/RecordingRenderer.h"

namespace vel::door::testing {
namespace {

const std::string kStamp = "> stamp Vel\xFE ";

TEST(PagingScenario, TheSysopAnswersWithC) {
  PagingScenario p;
  p.CallerTypes("I need help\r");
  p.host().Pause(5000);
  const Screens& paging = p.ScreensNow();
  p.host().keyboard().Type("C").Key(27);
  EXPECT_EQ(p.Run(), 0);

  EXPECT_EQ(p.EventLog(), (std::vector<std::string>{
                              kStamp + "Velmora v3.80 Executed - Node 1",
                              kStamp + "John Smith entered this reason for chat:",
                              ": I need help",
                              kStamp + "John Smith paged the SysOp",
                              kStamp + "SysOp Chatted with user [ANSi]",
                              "> stamp VEL- John Smith exited Velmora",
                          }));
  const auto exit_info = p.ExitInfo();
  EXPECT_EQ(exit_info[kExitInfoWantsChatOffset], 0);
  EXPECT_EQ(exit_info[kExitInfoPagesOffset], 0);
  EXPECT_EQ(p.ExitInfoReason(), "I need help");
  EXPECT_EQ(p.host().ReadFile("UserOn.BBS").value()[102], 0x02);
  EXPECT_EQ(p.host().ReadFile("UserOn.BBS").value()[214 + 102], 0x00);

  ASSERT_TRUE(paging.taken);
  const auto& local = paging.local;
  const auto& caller = *paging.caller;
  SCOPED_TRACE(platform::testing::ScreenDump(local));
  for (int y : {8, 9, 10, 11, 15}) {
    SCOPED_TRACE(y);
    EXPECT_EQ(caller.RowText(y), local.RowText(y));
  }
  EXPECT_EQ(Trimmed(local.RowText(8)), "                   Why Would You Like To Chat With The SysOp??");
  EXPECT_EQ(local.RowText(10), "I need help" + std::string(68, '\xFA') + " ");
  EXPECT_EQ(Trimmed(local.RowText(15)), "                       Paging The SysOp, Please Be Patient");
  // The SysOp sees his keys where the caller sees how to abort.
  EXPECT_EQ(Trimmed(local.RowText(20)),
            "      [  SysOp : (C/1/2/3) = Chat  (S) = Toggle Sound  (A) = Abort Page  ]");
  EXPECT_EQ(Trimmed(caller.RowText(20)), "                            (CTRL - K) To Abort Page");
  EXPECT_EQ(caller.Attribute(34, 20), 0x09);  // CTRL - K in light blue
  // The status bar is the SysOp's alone.
  EXPECT_EQ(local.RowText(25).substr(0, 11), " John Smith");
  EXPECT_EQ(Trimmed(caller.RowText(25)), "");

  // Each note of the tune lasts until the 20th tick of the PC clock.
  const auto& events = p.host().speaker().events();
  ASSERT_GE(events.size(), 8u);
  for (std::size_t i = 0; i + 1 < 8; i += 2) {
    SCOPED_TRACE(i);
    EXPECT_EQ(events[i].frequency_hz, 440);
    EXPECT_EQ(events[i + 1].frequency_hz, 0);
    const std::int64_t length_ms = events[i + 1].time_ms - events[i].time_ms;
    EXPECT_GE(length_ms, 1043);
    EXPECT_LE(length_ms, 1099);
  }
}

TEST(PagingScenario, TheCountdownBarFillsOneCellASecondAndThePageRunsOut) {
  PagingScenario p;
  p.config().pageDuration = 30;
  p.config().useCountdownBar = true;
  p.CallerTypes("Hello SysOp\r");
  const Screens& start = p.ScreensAt(2000 + 1500);
  const Screens& later = p.ScreensAt(2000 + 12500);
  EXPECT_EQ(p.Run(), 10);
  ASSERT_TRUE(start.taken && later.taken);
  for (const Screens* screens : {&start, &later}) {
    const auto& local = screens->local;
    const auto& caller = *screens->caller;
    SCOPED_TRACE(platform::testing::ScreenDump(local));
    const int y = 17;
    EXPECT_EQ(caller.RowText(y), local.RowText(y));
    const std::string row = local.RowText(y);
    EXPECT_EQ(row.substr(0, 24), std::string(24, ' '));
    EXPECT_EQ(row[24], '[');
    EXPECT_EQ(row[55], ']');
    const std::string cells = row.substr(25, 30);
    EXPECT_EQ(cells.find_first_not_of("\xDB\xB0"), std::string::npos) << cells;
    EXPECT_EQ(caller.Attribute(26, y) & 0x0F, local.At(26, y).attr & 0x0F);
  }
  const auto filled = [](const Screens& s) {
    const std::string cells = s.local.RowText(17).substr(25, 30);
    return static_cast<int>(std::count(cells.begin(), cells.end(), '\xDB'));
  };
  EXPECT_LE(filled(start), 1);
  EXPECT_GE(filled(later), 9);
  EXPECT_LE(filled(later), 11);
  const auto log = p.Log();
  EXPECT_EQ(log[log.size() - 2], kStamp + "John Smith's page was not answered");
  // Not answered: wants chat stays set for the BBS, the count raised by one.
  const auto exit_info = p.ExitInfo();
  EXPECT_EQ(exit_info[kExitInfoWantsChatOffset], 1);
  EXPECT_EQ(exit_info[kExitInfoPagesOffset], 1);
}

// A page whose first tone finds nothing that can sound: the status bar's
// sound field says "Off" during that page, and the log says why.
TEST(PagingScenario, APageThatCannotSoundShowsSoundOff) {
  PagingScenario p;
  p.config().pageDuration = 20;
  p.host().speaker().FindNoOutput("No sound output: no PC speaker, no sound card");
  p.CallerTypes("Hello SysOp\r");
  const Screens& paging = p.ScreensAt(2000 + 5000);
  EXPECT_EQ(p.Run(), 10);
  ASSERT_TRUE(paging.taken);
  SCOPED_TRACE(platform::testing::ScreenDump(paging.local));
  EXPECT_NE(paging.local.RowText(17).find('['), std::string::npos);
  EXPECT_EQ(paging.local.RowText(25).substr(kSoundStateColumn - 1, 3), "Off");
  const auto log = p.Log();
  EXPECT_NE(std::find(log.begin(), log.end(), kStamp + "No sound output: no PC speaker, no sound card"),
            log.end());
}

// ALT-H cannot drop a caller whose line is the door's standard I/O (the BBS
// holds the connection): the SysOp's status bar says so, and the door goes
// back to the BBS with 0 as after ALT-H anywhere.
TEST(PagingScenario, AltHOnAStdioLineSaysItCannotHangUp) {
  struct Case {
    std::vector<std::string> args;
    bool note;
  };
  for (const Case& c : {Case{{"/I"}, true}, Case{{}, false}}) {
    SCOPED_TRACE(c.note);
    PagingScenario p;
    p.host().keyboard().Pause(kReasonInputOpenMs + 500).Alt('H');
    const Screens& pressed = p.ScreensAt(kReasonInputOpenMs + 1000);
    EXPECT_EQ(p.Run(c.args), 0);
    ASSERT_TRUE(pressed.taken);
    const std::string bar = pressed.local.RowText(25);
    EXPECT_EQ(bar.find("ALT-H: a stdio door cannot hang up - the BBS holds the line") != std::string::npos,
              c.note)
        << bar;
  }
}

}  // namespace
}  // namespace vel::door::testing
