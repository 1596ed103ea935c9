// The rules before the SysOp is disturbed: pages per call, the length of
// the reason, the paging hours with the emergency page, and what each
// refusal leaves on the screens, in the log and in EXITINFO.BBS.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PagingScenario.h"
#include "common/AsciiText.h"
#include "common/CharClass.h"
#include "door/base/PageHours.h"
#include "platform/testing/RecordingRenderer.h"

namespace vel::door::testing {
namespace {

// Stands for the start of an event line, with a fixed word in place of the date and time.
const std::string kStamp = "> stamp Vel\xFE ";

// Day 0 is Sunday here, while the table of page hours counts its days from 1. The fields not set
// keep their defaults.
platform::LocalTime At(int day_of_week, int hour, int minute) {
  platform::LocalTime t;
  t.day_of_week = day_of_week;
  t.hour = hour;
  t.minute = minute;
  return t;
}

// The line is in the log, whatever its stamp.
bool LogHas(const std::vector<std::string>& log, const std::string& line) {
  // Everything before " Vel" is cut off and the rest must match a log line up to its end. The line
  // passed in must contain " Vel"; without it find gives npos and substr throws.
  const std::string event = line.substr(line.find(" Vel"));
  return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.ends_with(event); });
}

TEST(PageHours, HalfHourSlotsAndWeekdays) {
  struct Case {
    int hour, minute, slot;
  };
  // The slot is hour * 2 + 1, plus 1 from minute 30 on: 12:29 gives 25, 12:30 gives 26 and 23:45
  // gives 48.
  for (const Case& c : {Case{12, 29, 25}, Case{12, 30, 26}, Case{0, 0, 1}, Case{23, 45, 48}}) {
    EXPECT_EQ(CurrentSlot(At(0, c.hour, c.minute)), c.slot) << c.hour << ":" << c.minute;
  }
  PageHoursTable hours;
  hours.Set(1, 25, true);  // Sunday 12:00
  hours.Set(7, 48, true);  // Saturday 23:30
  EXPECT_TRUE(PageAllowedAt(hours, At(0, 12, 10)));
  // The same half hour on Monday stays closed, so a slot opened for one day does not count for
  // another.
  EXPECT_FALSE(PageAllowedAt(hours, At(1, 12, 10)));
  EXPECT_TRUE(PageAllowedAt(hours, At(6, 23, 59)));
  // 23:29 is still slot 47, one before the slot that was opened.
  EXPECT_FALSE(PageAllowedAt(hours, At(6, 23, 29)));
}

// The page being made is counted before the comparison. With a limit of 5, four earlier pages make
// this the fifth and it goes on; five make it the sixth and it is refused with exit code 11. A
// limit of 0 already refuses the first, as 1 is more than 0.
TEST(PageLimit, CountsThisPageAndRefusesPastTheLimit) {
  struct Case {
    const char* name;
    std::int16_t max_pages;
    std::uint8_t pages_before;
    bool hang_up;
    int exit_code;  // -1: the page goes on (the SysOp answers)
  };
  const Case cases[] = {
      {"fifth page of five", 5, 4, false, 0},
      {"sixth page of five", 5, 5, false, 11},
      {"limit 0 refuses the first", 0, 0, false, 11},
      {"refused and hung up", 5, 5, true, 11},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagingScenario p;
    p.config().maxPages = c.max_pages;
    p.config().pageExceededHangup = c.hang_up;
    auto bytes = p.ExitInfo();
    bytes[kExitInfoPagesOffset] = c.pages_before;
    p.host().WriteFile("EXITINFO.BBS", bytes);
    // Exit code 0 marks the page that goes on. The input is laid out before Run: the caller gives
    // a reason, and three seconds later the SysOp answers with C and ends the chat with Escape.
    if (c.exit_code == 0) {
      p.CallerTypes("Help me\r");
      p.host().Pause(3000);
      p.host().keyboard().Type("C").Key(27);
    } else if (!c.hang_up) {
      p.CallerTypes("\r");
    }
    // The picture is ordered before Run and read after it, so it is held by reference. It shows
    // the screens 100 ms before the reason input would open, when a refusal must already be up.
    const Screens& refused = p.ScreensAt(kReasonInputOpenMs - 100);
    EXPECT_EQ(p.Run(), c.exit_code);
    const auto log = p.EventLog();
    const bool refused_page = c.exit_code == 11;
    EXPECT_EQ(LogHas(log, kStamp + "John Smith exceeded pages per session limit"), refused_page);
    EXPECT_EQ(LogHas(log, kStamp + "John Smith modem connection was terminated"), c.hang_up);
    // DTR is the line to the modem whose drop ends the call, so it may change only when the caller
    // is hung up.
    EXPECT_EQ(!p.host().caller().dtr_changes().empty(), c.hang_up);
    if (refused_page) {
      const std::string limit =
          "You Have Exceeded Your Limit Of " + std::to_string(c.max_pages) + " Pages Per Call";
      // The text is centred on 80 columns: with a limit of 5 it has 48 characters and starts after
      // 40 - 24 = 16 blanks. The leading blanks are part of the comparison, so Trimmed may take
      // off only those at the end.
      EXPECT_EQ(Trimmed(refused.local.RowText(8)), std::string(40 - limit.size() / 2, ' ') + limit);
      EXPECT_EQ(refused.caller->RowText(8), refused.local.RowText(8));
      const std::string next = Trimmed(refused.local.RowText(9));
      EXPECT_EQ(next, c.hang_up ? std::string(21, ' ') + "Your Connection Will Now Be Terminated!"
                                : std::string(23, ' ') + "Press ENTER To Return To The BBS :");
      // The page was counted; the BBS sees it wanted a chat.
      EXPECT_EQ(p.ExitInfo()[kExitInfoPagesOffset], c.pages_before + 1);
    }
  }
}

TEST(PageLimit, IsNotAppliedWithoutExitInfo) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"/X"}, std::vector<std::string>{"/L"}}) {
    SCOPED_TRACE(args[0]);
    PagingScenario p;
    // With a limit of -1 even the first page would be over it, so reaching the chat proves that
    // the limit was not looked at.
    p.config().maxPages = -1;
    if (args[0] == "/L") {
      // The SysOp types for the local test caller.
      p.host().Pause(kReasonInputOpenMs);
      p.host().keyboard().Type("Help me\r");
    } else {
      p.CallerTypes("Help me\r");
    }
    p.host().Pause(3000);
    p.host().keyboard().Type("C").Key(27);
    EXPECT_EQ(p.Run(args), 0);
  }
}

TEST(PageLimit, WithAMessageBaseTheCallerIsOfferedAMessage) {
  // The limit of 0 refuses the page at once. With a board and a message path set, row 9 offers a
  // message in place of the ENTER prompt, and the exit code is 10 and not 11.
  PagingScenario p;
  p.config().maxPages = 0;
  p.config().boardNumber = 3;
  p.config().msgBasePath = "MSG";  // the door's own editor would take the message
  p.CallerTypes("n");
  const Screens& offer = p.ScreensAt(kReasonInputOpenMs - 100);
  EXPECT_EQ(p.Run(), 10);
  EXPECT_EQ(Trimmed(offer.local.RowText(9)),
            "                  Would You Like To Leave The SysOp A Message?");
}

TEST(PageReason, ShorterThanTheMinimumIsRefused) {
  struct Case {
    std::int16_t minimum;
    std::string typed;
    bool refused;
  };
  // A reason exactly as long as the minimum passes: "abc" has the 3 characters asked for and "ab"
  // has not. A minimum of 0 lets an empty reason through.
  for (const Case& c : {Case{3, "abc", false}, Case{3, "ab", true}, Case{0, "", false}}) {
    SCOPED_TRACE(c.typed);
    PagingScenario p;
    p.config().pageReasonLength = c.minimum;
    p.CallerTypes(c.typed + "\r");
    const Screens& after = p.ScreensAt(kReasonInputOpenMs + 200);
    // Only an accepted reason leads to a page, so only then does the SysOp have something to
    // answer.
    if (!c.refused) {
      p.host().Pause(3000);
      p.host().keyboard().Type("C").Key(27);
    }
    EXPECT_EQ(p.Run(), c.refused ? 12 : 0);
    const auto log = p.EventLog();
    // The lines at 1 and 2 are read by index below, so the test must stop here if the log is
    // shorter.
    ASSERT_GE(log.size(), 3u);
    EXPECT_EQ(log[1], kStamp + "John Smith entered this reason for chat:");
    // The reason is logged before its length is judged, so a refused one is in the log too, though
    // not in EXITINFO.BBS.
    EXPECT_EQ(log[2], ": " + c.typed);
    EXPECT_EQ(LogHas(log, kStamp + "John Smith entered a short page reason"), c.refused);
    const auto exit_info = p.ExitInfo();
    if (c.refused) {
      EXPECT_EQ(p.ExitInfoReason(), "");
      EXPECT_EQ(exit_info[kExitInfoWantsChatOffset], 0);
      EXPECT_EQ(Trimmed(after.local.RowText(13)), "                           Page Reason Not Long Enough");
      EXPECT_EQ(after.caller->RowText(13), after.local.RowText(13));
    } else {
      EXPECT_EQ(p.ExitInfoReason(), c.typed);
    }
  }
}

// Outside the paging hours; the scenario starts on Thursday.
struct HoursRun {
  // Only the time of day is replaced, so the weekday of the scenario stays. The member p is
  // complete before this body runs, and the clock has to be set before Run reads it.
  explicit HoursRun(int hour, int minute) {
    platform::LocalTime t = ScenarioStart();
    t.hour = hour;
    t.minute = minute;
    p.host().clock().SetNow(t);
  }
  PagingScenario p;
};

TEST(PagingHours, TheWindowTextTellsWhenTheSysopIsNextAvailable) {
  struct Case {
    const char* name;
    int hour, minute;
    const char* from;  // the open period of every day
    const char* to;
    std::string window_text;
  };
  const Case cases[] = {
      {"09:10, default hours", 9, 10, "12:00", "22:00",
       "The SysOp Will Next Be Available From 12:00 To 22:00."},
      {"22:15, default hours", 22, 15, "12:00", "22:00", ""},
      {"18:00, open from 20:00 to midnight", 18, 0, "20:00", "24:00", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HoursRun run(c.hour, c.minute);
    auto& config = run.p.config();
    config.pageHours.Clear();
    // All seven days get the same period, so the result does not hang on the weekday of the
    // scenario.
    for (int day = 1; day <= 7; ++day) SetPageHoursFromTimes(config.pageHours, day, c.from, c.to);
    // An empty window_text stands for the configured text about tomorrow, as at 22:15, when the
    // day's period is already over.
    const std::string expected = c.window_text.empty() ? config.tomorrowString.str() : c.window_text;
    run.p.CallerTypes("Help me\r");
    const Screens& refused = run.p.ScreensAt(kReasonInputOpenMs + 200);
    run.p.host().Pause(1000);
    run.p.host().caller().Send("\r");
    EXPECT_EQ(run.p.Run(), 13);
    EXPECT_TRUE(LogHas(run.p.EventLog(), kStamp + "John Smith paged out of scheduled hours"));
    const auto& local = refused.local;
    SCOPED_TRACE(platform::testing::ScreenDump(local));
    EXPECT_EQ(Trimmed(local.RowText(13)), "                    You Have Paged Outside Of Paging Hours");
    EXPECT_EQ(Trimmed(local.RowText(14)),
              "               Please Leave The SysOp A Message If It's Important");
    // The first text has 53 characters; 53 / 2 is 26 in whole numbers, so it starts after 14
    // blanks.
    EXPECT_EQ(Trimmed(local.RowText(16)), std::string(40 - expected.size() / 2, ' ') + expected);
    EXPECT_EQ(Trimmed(local.RowText(18)), "                       Press Enter To Return To The BBS");
    for (int y = 13; y <= 18; ++y) EXPECT_EQ(refused.caller->RowText(y), local.RowText(y)) << y;
  }
}

TEST(PagingHours, AnOutHoursFileReplacesTheTextsOnlyWithoutAnEmergencyPassword) {
  for (const bool password : {false, true}) {
    SCOPED_TRACE(password ? "with password" : "without password");
    HoursRun run(9, 10);
    // The file clears the screen and writes at the top left, so row 1 tells whether it was shown.
    run.p.host().WriteTextFile("OutHours.ANS", "\033[2J\033[1;1HThe SysOp sleeps.\r\n");
    if (password) run.p.config().emergencyPassword = "Secret";
    run.p.config().pageHours.Clear();
    run.p.CallerTypes("Help me\r");
    const Screens& shown = run.p.ScreensAt(kReasonInputOpenMs + 200);
    run.p.host().Pause(1000);
    // With a password set the caller must still see the question about an emergency page, so the
    // usual texts stay and "n" declines it. Without one any key will do to go back.
    run.p.host().caller().Send(password ? "n" : "x");
    EXPECT_EQ(run.p.Run(), 13);
    EXPECT_EQ(Trimmed(shown.local.RowText(1)) == "The SysOp sleeps.", !password);
    EXPECT_EQ(Trimmed(shown.caller->RowText(1)) == "The SysOp sleeps.", !password);
  }
}

TEST(EmergencyPage, TheRightPasswordInAnyCasePages) {
  struct Case {
    const char* name;
    std::string configured;
    std::string typed;
    bool pages;
    std::size_t taken;  // characters the input took (one star each)
  };
  // Two letters, 57 times y and the X make 60 characters. The X at the end matters: if the input
  // stopped one character early, the password would be wrong.
  const std::string longest = "Zz" + std::string(57, 'y') + "X";  // all the configuration holds
  // Case is ignored but the whole text counts, so "secrets" fails although it begins with the
  // password. The results fit an input of 20 characters, or of the configured length where that is
  // greater: 7 are taken for a password of 6, and 25 for one of 25.
  const Case cases[] = {
      {"lower case", "SeCrEt", "secret", true, 6},
      {"upper case", "SeCrEt", "SECRET", true, 6},
      {"wrong", "SeCrEt", "secrets", false, 7},
      // 20 characters are taken; the 21st typed is not.
      {"a 21st character is not taken", "AbcdefghijklmnopqrsT", "abcdefghijklmnopqrstX", true, 20},
      // A longer password can be given in full, up to the 60 the configuration holds.
      {"a password longer than 20", "Open The Door Please Now!", "open the door please now!", true, 25},
      {"a longer password cut at 20 is wrong", "Open The Door Please Now!", "open the door please", false,
       20},
      {"a 61st character is not taken", longest, UpperCaseAscii(longest) + "!", true, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HoursRun run(9, 10);
    auto& config = run.p.config();
    config.pageHours.Clear();
    config.emergencyPassword = c.configured;
    // This equals the caller's own security, the lowest that still gets the question.
    config.emergencySecurity = 100;
    run.p.CallerTypes("Help me\r");
    run.p.host().Pause(500);
    // The question stays open after this answer; the "y" that follows is the one that counts.
    run.p.host().caller().Send("x\r");  // neither Y nor N
    run.p.host().Pause(500);
    run.p.host().caller().Send("y");
    run.p.host().Pause(500);
    run.p.host().caller().Send(c.typed);
    run.p.host().Pause(100);
    // The picture is taken before Enter is sent, while the stars are still on the screen.
    const Screens& typed = run.p.ScreensNow();
    run.p.host().caller().Send("\r");
    if (c.pages) {
      run.p.host().Pause(3000);
      run.p.host().keyboard().Type("C").Key(27);
    }
    EXPECT_EQ(run.p.Run(), c.pages ? 0 : 13);
    const auto log = run.p.EventLog();
    EXPECT_TRUE(LogHas(log, kStamp + "John Smith attempted an emergency page"));
    EXPECT_EQ(LogHas(log, kStamp + "John Smith entered invalid password"), !c.pages);
    EXPECT_EQ(LogHas(log, kStamp + "John Smith paged the SysOp"), c.pages);
    // The password is never written anywhere.
    const std::string whole_log = run.p.s.Log();
    // Both sides are put in upper case, so the password would be found in whatever case it was
    // logged. Its first six characters are enough to give it away.
    EXPECT_EQ(UpperCaseAscii(whole_log).find(UpperCaseAscii(c.typed.substr(0, 6))), std::string::npos);
    // Echoed as stars on both screens.
    const std::string stars(c.taken, '*');
    const std::string local_row = typed.local.RowText(21);
    EXPECT_NE(local_row.find(" Password : " + stars), std::string::npos) << local_row;
    EXPECT_EQ(typed.caller->RowText(21), local_row);
    // What went out to the caller is searched as well, since an echo overwritten by stars would no
    // longer be on the screen.
    EXPECT_EQ(typed.sent.find(c.typed.substr(0, 6)), std::string::npos);
  }
}

TEST(EmergencyPage, IsOfferedFromTheConfiguredSecurityOn) {
  // The caller's 100 meets a setting of 100 and the question appears; with 101 it does not, and
  // the caller only has Enter to press.
  for (const std::uint16_t security : {100, 101}) {
    SCOPED_TRACE(security);
    HoursRun run(9, 10);
    run.p.config().pageHours.Clear();
    run.p.config().emergencyPassword = "Secret";
    run.p.config().emergencySecurity = security;  // the caller has 100
    run.p.CallerTypes("Help me\r");
    const Screens& asked = run.p.ScreensAt(kReasonInputOpenMs + 300);
    run.p.host().Pause(1000);
    run.p.host().caller().Send(security == 100 ? "n" : "\r");
    EXPECT_EQ(run.p.Run(), 13);
    const std::string row = Trimmed(asked.local.RowText(21));
    EXPECT_EQ(row == " Emergency Page The SysOp? (y/N) [Password Required] :", security == 100) << row;
  }
}

TEST(Refusals, ACallerWithoutAnsiGetsNoColourOrCursorCode) {
  struct Case {
    const char* name;
    std::string reason;
    bool out_of_hours;
    std::string password;  // typed after "y"; empty: no emergency page
    int exit_code;
  };
  const Case cases[] = {
      {"short reason", "ab", false, "", 12},
      {"outside the hours", "Help me", true, "", 13},
      {"wrong emergency password", "Help me", true, "nope", 13},
      {"right emergency password", "Help me", true, "secret", 10},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    HoursRun run(9, 10);
    // In DORINFO1.DEF the tenth line is the caller's graphics mode, and 0 means plain text. The
    // line after it is the security, 100.
    run.p.s.WriteLines("DORINFO1.DEF", {"The Board", "SYS", "OP", "COM1", "2400 BAUD,N,8,1", "0", "JOHN",
                                        "SMITH", "nowhere", "0", "100", "99"});
    auto& config = run.p.config();
    config.pageReasonLength = 3;
    // Nobody answers in these cases, so a short page keeps the run with the right password brief;
    // it ends with exit code 10.
    config.pageDuration = 3;
    if (c.out_of_hours) config.pageHours.Clear();
    if (!c.password.empty()) config.emergencyPassword = "Secret";
    run.p.CallerTypes(c.reason + "\r");
    run.p.host().Pause(1000);
    if (!c.password.empty()) {
      run.p.host().caller().Send("y");
      run.p.host().Pause(500);
      run.p.host().caller().Send(c.password + "\r");
    } else if (c.out_of_hours) {
      run.p.host().caller().Send("\r");
    }
    EXPECT_EQ(run.p.Run(), c.exit_code);
    const std::string all = run.p.host().caller().transmitted();
    // Only what was sent from the first form feed on is judged. If none was sent, find gives npos
    // and substr throws, which fails the test.
    const std::string sent = all.substr(all.find('\f'));
    // ANSI colour and cursor codes begin with the escape character, so one search covers them all.
    EXPECT_EQ(sent.find('\033'), std::string::npos) << sent;
  }
}

TEST(EmergencyPage, AQuietUserWithTheRightPasswordHearsTheTune) {
  HoursRun run(9, 10);
  auto& config = run.p.config();
  config.pageHours.Clear();
  config.emergencyPassword = "Secret";
  run.p.MakeCallerQuiet();
  run.p.CallerTypes("Help me\r");
  run.p.host().Pause(500);
  // The "y" answers the question at once, and the characters behind it wait for the password input
  // that follows.
  run.p.host().caller().Send("ysecret\r");
  // This moment lies before the SysOp's answer, so the page is still running and its heading is on
  // the screen.
  const Screens& paged = run.p.ScreensAt(kReasonInputOpenMs + 4000);
  run.p.host().Pause(4000);
  run.p.host().keyboard().Type("C").Key(27);
  EXPECT_EQ(run.p.Run(), 0);
  // A quiet caller's page would otherwise make no sound; the right password overrides that, so the
  // speaker must have been used.
  EXPECT_FALSE(run.p.host().speaker().events().empty());
  EXPECT_EQ(Trimmed(paged.local.RowText(13)), std::string(32, ' ') + "[Emergency Page]");
}

}  // namespace
}  // namespace vel::door::testing
