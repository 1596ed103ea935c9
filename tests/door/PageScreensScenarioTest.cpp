// What the screens show around the page: a PAGEHDR file or the built-in
// header, a caller without ANSI, the NotAvail file, the SysOp's ALT keys
// while the reason is typed, a call that starts with no time left.

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <vector>

#include "PagingScenario.h"
#include "door/base/ExitInfoRecord.h"
#include "platform/testing/RecordingRenderer.h"

namespace vel::door::testing {
namespace {

// True when at least one line, not necessarily the last, ends with the text. Only the end is
// compared because log lines begin with a time stamp. An empty log gives false.
bool LogEndsWith(const std::vector<std::string>& log, const std::string& text) {
  return std::any_of(log.begin(), log.end(), [&](const std::string& l) { return l.ends_with(text); });
}

TEST(PageHeader, APageHdrFileForTheCallersGraphicsReplacesTheBuiltInOne) {
  struct Case {
    const char* name;
    bool ansi;
    const char* file;
    bool shown;
  };
  const Case cases[] = {
      {"ANSI caller, PAGEHDR.ANS", true, "PAGEHDR.ANS", true},
      {"ANSI caller, only PAGEHDR.ASC", true, "PAGEHDR.ASC", false},
      {"caller without ANSI, PAGEHDR.ASC", false, "PAGEHDR.ASC", true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagingScenario p;
    if (!c.ansi) {
      // The tenth line, "0", is what makes this caller one without ANSI.
      p.s.WriteLines("DORINFO1.DEF", {"The Board", "SYS", "OP", "COM1", "2400 BAUD,N,8,1", "0", "JOHN",
                                      "SMITH", "nowhere", "0", "100", "99"});
    }
    // Clears the screen and writes at row 3, column 5, which is why four blanks are expected
    // before the text below.
    p.host().WriteTextFile(c.file, "\033[2J\033[3;5HOur own header\r\n");
    // Stops 300 ms short of the reason input, when the header is already drawn. These steps are
    // only queued and are played by Run(), so the snapshot can be read only after it.
    p.host().Pause(kReasonInputOpenMs - 300);
    const Screens& header = p.ScreensNow();
    p.CallerTypes("Help\r");
    p.host().Pause(3000);
    p.host().keyboard().Type("C").Pause(5000).Key(27);  // the line chat empties the keyboard first
    EXPECT_EQ(p.Run(), 0);
    SCOPED_TRACE(platform::testing::ScreenDump(header.local));
    const bool own = Trimmed(header.local.RowText(3)) == "    Our own header";
    EXPECT_EQ(own, c.shown);
    // The built-in title belongs on the same row, so exactly one of the two headers must be found
    // there.
    EXPECT_EQ(header.local.RowText(3).find("V E L M O R A") != std::string::npos, !c.shown);
    // The status bar is drawn again after the file.
    EXPECT_EQ(header.local.RowText(25).substr(0, 11), " John Smith");
    if (c.ansi) {
      EXPECT_EQ(header.caller->RowText(3), header.local.RowText(3));
    }
  }
}

// Compares what the two sides get: the caller plain text without escape codes, the SysOp the usual
// local screen with his key legend.
TEST(PageScreen, ACallerWithoutAnsiGetsPlainTextAndTheSysopHisLegend) {
  PagingScenario p;
  p.s.WriteLines("DORINFO1.DEF", {"The Board", "SYS", "OP", "COM1", "2400 BAUD,N,8,1", "0", "JOHN", "SMITH",
                                  "nowhere", "0", "100", "99"});
  // Switched on so that the missing bar further down is due to the caller's graphics and not to
  // the configuration.
  p.config().useCountdownBar = true;
  p.CallerTypes("Help me\r");
  const Screens& paging = p.ScreensAt(kReasonInputOpenMs + 3000);
  EXPECT_EQ(p.Run(), 10);
  ASSERT_TRUE(paging.taken);
  // No colour or cursor code reaches this caller from the paging's first
  // screen (the form feed) on.
  const std::string sent = paging.sent.substr(paging.sent.find('\f'));
  EXPECT_EQ(sent.find('\033'), std::string::npos) << sent;
  EXPECT_NE(sent.find("[Paging The SysOp, Please Be Patient]"), std::string::npos);
  EXPECT_NE(sent.find(std::string(32, ' ') + "(CTRL-K) To Abort\r\n"), std::string::npos);
  // The legend of SysOp keys belongs on the local screen alone and must not be sent to the caller.
  EXPECT_EQ(sent.find("SysOp : ("), std::string::npos);
  // No countdown bar without ANSI.
  EXPECT_EQ(sent.find('\xDB', sent.find("(CTRL-K) To Abort")), std::string::npos);
  bool legend = false;
  // The legend may stand on any row above the status bar, but must start at index 6, the seventh
  // column.
  for (int y = 1; y <= 24; ++y) {
    legend |= paging.local.RowText(y).find("[  SysOp : (C/1/2/3) = Chat") == 6;
  }
  EXPECT_TRUE(legend) << platform::testing::ScreenDump(paging.local);
  EXPECT_EQ(paging.local.RowText(25).substr(33, 7), " Ascii ");
  // The not-answered texts, plain.
  const std::string all = p.host().caller().transmitted();
  // Searched in everything sent up to the end of the call, because the snapshot was taken while
  // the page was still running.
  EXPECT_NE(all.find("The SysOp Isn't Available For A Chat Right Now.\r\n"), std::string::npos);
}

TEST(NotAnswered, TheNotAvailFileIsShownAndAKeyEndsThePage) {
  PagingScenario p;
  p.config().pageDuration = 3;
  p.host().WriteTextFile("NotAvail.ANS", "\033[2J\033[5;10HGone fishing\r\n");
  p.CallerTypes("Help me\r");
  // Taken after the three-second page has run out and before the caller's key, while the file is
  // still on the screen.
  const Screens& shown = p.ScreensAt(kReasonInputOpenMs + 6000);
  p.host().Pause(6500);
  p.host().caller().Send("x");
  EXPECT_EQ(p.Run(), 10);
  ASSERT_TRUE(shown.taken);
  EXPECT_EQ(Trimmed(shown.local.RowText(5)), "         Gone fishing");
  EXPECT_EQ(shown.caller->RowText(5), shown.local.RowText(5));
  EXPECT_TRUE(LogEndsWith(p.EventLog(), "John Smith's page was not answered"));
}

// The board number and message path are what bring up the question. Declining it ends with 10, the
// same code as an unanswered page without a message base.
TEST(NotAnswered, WithAMessageBaseTheCallerIsAskedAndNDeclines) {
  PagingScenario p;
  p.config().pageDuration = 3;
  p.config().boardNumber = 1;
  p.config().msgBasePath = "MSG";
  p.CallerTypes("Help me\r");
  const Screens& asked = p.ScreensAt(kReasonInputOpenMs + 6000);
  p.host().Pause(6500);
  p.host().caller().Send("xn");
  EXPECT_EQ(p.Run(), 10);
  ASSERT_TRUE(asked.taken);
  std::string texts;
  // Joining the rows with "|" lets the search below check that the sentence ends its row.
  for (int y = 17; y <= 24; ++y) texts += Trimmed(asked.local.RowText(y)) + "|";
  EXPECT_NE(texts.find("  The SysOp Isn't Available For A Chat Right Now.|"), std::string::npos) << texts;
  EXPECT_NE(texts.find("Would You Like To Leave The SysOp A Message?"), std::string::npos) << texts;
}

// The keys are pressed with the reason half typed, so they must work without waiting for Enter.
// All three end with 0; they differ in whether the line is dropped and whether the security level
// changes.
TEST(ReasonInput, TheSysopsAltKeysEndTheCallOrMakeNoise) {
  struct Case {
    const char* name;
    char letter;
    int exit_code;
    bool hung_up;
  };
  const Case cases[] = {
      {"ALT-H hangs up", 'H', 0, true},
      {"ALT-B locks out", 'B', 0, true},
      {"ALT-X returns the caller", 'X', 0, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagingScenario p;
    auto bytes = p.ExitInfo();
    // A starting level other than zero, so that ALT-B's 0 can be told from the 100 the other keys
    // must leave.
    bytes[kExitInfoSecurityOffset] = 100;
    p.host().WriteFile("EXITINFO.BBS", bytes);
    p.CallerTypes("Hel");
    p.host().keyboard().Alt(c.letter);
    EXPECT_EQ(p.Run(), c.exit_code);
    // A change of DTR means the door dropped the line itself. ALT-X must leave it up, as the
    // caller goes back to the BBS.
    EXPECT_EQ(!p.host().caller().dtr_changes().empty(), c.hung_up);
    EXPECT_EQ(p.ExitInfo()[kExitInfoSecurityOffset], c.letter == 'B' ? 0 : 100);
    EXPECT_TRUE(p.EventLog().back().ends_with("VEL- John Smith exited Velmora"));
    if (c.letter == 'X') {
      EXPECT_NE(p.host().caller().transmitted().find("Now Returning To "), std::string::npos);
    }
  }
}

// "Hel" before the noise and "p" after it must be logged as "Help": the noise neither clears the
// typed text nor becomes part of it.
TEST(ReasonInput, AltLMakesLineNoiseAndTheInputGoesOn) {
  PagingScenario p;
  p.CallerTypes("Hel");
  p.host().Pause(100);
  p.host().keyboard().Alt('L');
  p.host().Pause(100);
  p.host().caller().Send("p\r");
  p.host().Pause(3000);
  // C answers the page and Esc leaves the chat, which gives exit code 0 instead of the 10 of an
  // unanswered page.
  p.host().keyboard().Type("C").Key(27);
  EXPECT_EQ(p.Run(), 0);
  EXPECT_TRUE(LogEndsWith(p.EventLog(), ": Help"));
}

TEST(TimeLeft, ACallWithNoMinutesLeftEndsWithNineAtTheFirstWait) {
  PagingScenario p;
  // Both drop files say zero minutes, here the time limit and below the last DORINFO line, so
  // neither one can grant the caller time.
  p.s.WriteExitInfo("", kExitInfoSize, 14400, "Springfield", 0);
  p.s.WriteLines("DORINFO1.DEF", {"The Board", "SYS", "OP", "COM1", "2400 BAUD,N,8,1", "0", "JOHN", "SMITH",
                                  "nowhere", "1", "100", "0"});
  const Screens& box = p.ScreensAt(kReasonInputOpenMs + 1000);
  EXPECT_EQ(p.Run(), 9);
  ASSERT_TRUE(box.taken);
  EXPECT_EQ(box.local.RowText(13).substr(26, 18), "     Time Expired!");
  EXPECT_TRUE(p.EventLog().back().ends_with("VEL- John Smith exited Velmora"));
}

TEST(BadInput, RandomBytesFromTheCallerNeverHangOrBreakThePage) {
  const std::set<int> endings = {0, 7, 10, 12, 13};
  for (std::uint32_t seed = 1; seed <= 30; ++seed) {
    SCOPED_TRACE(seed);
    PagingScenario p;
    p.config().emergencyPassword = "Secret";
    // Half the seeds run with the page hours cleared, so the junk also meets the door's other way
    // of handling a page.
    if (seed % 2 == 0) p.config().pageHours.Clear();
    // Seeded with the loop counter, so a failing seed gives the same bytes when it is run again.
    std::mt19937 random(seed);
    // Grows with the seed, from 220 bytes to 800.
    std::string junk(200 + seed * 20, '\0');
    for (char& c : junk) c = static_cast<char>(random() & 0xFF);
    p.CallerTypes(junk);
    p.host().Pause(40000);
    // Ends a call that the junk left waiting for input, so Run() returns for each seed.
    p.host().caller().DropCarrier();
    const int code = p.Run();
    EXPECT_TRUE(endings.contains(code)) << code;
    EXPECT_EQ(p.ExitInfo().size(), kExitInfoSize);
  }
}

}  // namespace
}  // namespace vel::door::testing
