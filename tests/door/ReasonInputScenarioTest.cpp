// The reason input on line 10 as both screens show it, and what the sound
// settings of the caller make of the page that follows.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "PagingScenario.h"
#include "platform/testing/RecordingRenderer.h"

namespace vel::door::testing {
namespace {

const std::string kDots(79, '\xFA');

// The reason is the log line that starts with ": " where stamped lines start with ">". The
// placeholder makes a missing reason fail with a readable message.
std::string ReasonLogged(PagingScenario& p) {
  for (const auto& line : p.EventLog()) {
    if (line.starts_with(": ")) return line.substr(2);
  }
  return "<none>";
}

// Events of frequency 0 only switch the speaker off, so they do not count as sound.
bool Sounded(PagingScenario& p) {
  const auto& events = p.host().speaker().events();
  return std::any_of(events.begin(), events.end(), [](const auto& e) { return e.frequency_hz != 0; });
}

TEST(ReasonInput, EditsOnBothScreens) {
  struct Case {
    const char* name;
    std::string typed;   // before the snapshot
    std::string row;     // line 10 then
    std::string reason;  // after Enter
  };
  const Case cases[] = {
      {"backspace at the first column does nothing", "\b", kDots, "x"},
      {"backspace after three characters restores the dot", "abc\b", "ab" + kDots.substr(2), "abx"},
      {"DEL is the Backspace key of today's terminals", "abc\x7f", "ab" + kDots.substr(2), "abx"},
      {"Ctrl-K and other control codes are filtered out",
       "a\x0B\x01"
       "b",
       "ab" + kDots.substr(2), "abx"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagingScenario p;
    p.config().pageReasonLength = 0;
    p.CallerTypes(c.typed);
    // Gives the door time to draw the typed characters before the snapshot, which is taken at the
    // script's cursor.
    p.host().Pause(100);
    const Screens& typed = p.ScreensNow();
    // The extra x shows what the edit left in the reason itself and not just on the screen: after
    // "abc" and a backspace, the logged text must be "abx".
    p.host().caller().Send("x\r");
    p.host().Pause(3000);
    p.host().keyboard().Type("C").Key(27);
    EXPECT_EQ(p.Run(), 0);
    EXPECT_EQ(ReasonLogged(p), c.reason);
    ASSERT_TRUE(typed.taken);
    // The field is 79 cells wide and the row has 80, so a blank follows the dots.
    EXPECT_EQ(typed.local.RowText(10), c.row + " ");
    EXPECT_EQ(typed.caller->RowText(10), typed.local.RowText(10));
    // The field's dots in light grey on both screens.
    const int dot = static_cast<int>(c.row.find('\xFA')) + 1;
    EXPECT_EQ(typed.local.At(dot, 10).attr, 0x07);
    EXPECT_EQ(typed.caller->Attribute(dot, 10), 0x07);
    // find counts from 0 and columns from 1: with "ab" typed the first dot is at index 2, thus
    // column 3, and the caller's cursor must wait there for the next character.
    EXPECT_EQ(typed.caller->CursorX(), dot);
  }
}

// No Enter is sent: the 79th character itself ends the input and is then dropped. Both the log and
// EXITINFO.BBS must hold the same 78 characters.
TEST(ReasonInput, SeventyNineCharactersEndTheInputAndKeepTheFirst78) {
  PagingScenario p;
  std::string typed;
  for (int i = 0; i < 79; ++i) typed += static_cast<char>('a' + i % 26);
  p.CallerTypes(typed);
  p.host().Pause(3000);
  p.host().keyboard().Type("C").Key(27);
  EXPECT_EQ(p.Run(), 0);
  EXPECT_EQ(ReasonLogged(p), typed.substr(0, 78));
  EXPECT_EQ(p.ExitInfoReason(), typed.substr(0, 78));
}

TEST(ReasonInput, EachSideTypesInItsOwnClassColours) {
  PagingScenario p;
  p.config().colourUsrLowerCase = 10;
  p.config().colourSysLowerCase = 13;
  p.config().colourUsrNumbers = 12;
  p.CallerTypes("ab1");
  // Keeps the two sides apart in time, so that the caller's "ab1" is on the line before the
  // SysOp's "cd" follows it.
  p.host().Pause(100);
  p.host().keyboard().Type("cd");
  p.host().Pause(100);
  const Screens& typed = p.ScreensNow();
  p.host().caller().Send("\r");
  p.host().Pause(3000);
  p.host().keyboard().Type("C").Key(27);
  EXPECT_EQ(p.Run(), 0);
  // One colour for each column: the caller's two letters in 10, his digit in 12, the SysOp's two
  // letters in 13.
  const std::vector<std::uint8_t> expected = {10, 10, 12, 13, 13};
  for (int x = 1; x <= 5; ++x) {
    SCOPED_TRACE(x);
    EXPECT_EQ(typed.local.At(x, 10).attr, expected[x - 1]);
    EXPECT_EQ(typed.caller->Attribute(x, 10), expected[x - 1]);
  }
}

TEST(ReasonInput, ABellFromTheCallerRingsWithoutMovingTheCursor) {
  PagingScenario p;
  p.CallerTypes("ab\a");
  p.host().Pause(100);
  const Screens& typed = p.ScreensNow();
  p.host().caller().Send("c\r");
  p.host().Pause(3000);
  p.host().keyboard().Type("C").Key(27);
  EXPECT_EQ(p.Run(), 0);
  // The reason keeps its bell; the log, a text the SysOp types out, shows it as "?".
  EXPECT_EQ(ReasonLogged(p), "ab?c");
  // The third column still shows its dot, so the bell took no cell although it counts as a
  // character of the reason.
  EXPECT_EQ(typed.local.RowText(10).substr(0, 3), "ab\xFA");
  // Both bells follow the letters directly, with no cursor movement or dot sent between them.
  EXPECT_NE(typed.sent.find("ab\a\a"), std::string::npos);
}

TEST(ReasonInput, ScrollLockSetsTheSoundUnlessTheCallerIsQuiet) {
  struct Case {
    const char* name;
    bool quiet;
    bool fake_page;
    bool scroll_lock;
    bool page_shown;
    bool tune_heard;
    const char* status;  // column 56 while the reason is typed
  };
  // Scroll Lock and a quiet caller have the same effect: either one silences the tune and, unless
  // fakePage is set, suppresses the page as well.
  const Case cases[] = {
      {"Scroll Lock off", false, false, false, true, true, "On "},
      {"Scroll Lock on: no page at all", false, false, true, false, false, "Off"},
      {"Scroll Lock on with a fake page: silent page", false, true, true, true, false, "Off"},
      {"quiet user: no page", true, false, false, false, false, "Off"},
      {"quiet user with a fake page: silent page", true, true, false, true, false, "Off"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagingScenario p;
    p.config().fakePage = c.fake_page;
    if (c.quiet) p.MakeCallerQuiet();
    // Set before the run starts, so the status bar has the right state from the first key on.
    p.host().keyboard().set_scroll_lock(c.scroll_lock);
    p.CallerTypes("Help");
    p.host().Pause(100);
    const Screens& typing = p.ScreensNow();
    p.host().caller().Send("\r");
    const Screens& paging = p.ScreensAt(kReasonInputOpenMs + 3000);
    // The exit code is 10 in every case, so the BBS sees an unanswered page even where none was
    // shown.
    EXPECT_EQ(p.Run(), 10);
    // substr counts from 0 and At from 1, so 55 here and 56 below mean the same cell.
    EXPECT_EQ(typing.local.RowText(25).substr(55, 3), c.status);
    EXPECT_EQ(typing.local.At(56, 25).attr, 0x1F);
    const auto log = p.EventLog();
    const bool logged_page = std::any_of(log.begin(), log.end(), [](const std::string& l) {
      return l.ends_with("John Smith paged the SysOp");
    });
    EXPECT_EQ(logged_page, c.page_shown);
    EXPECT_EQ(
        Trimmed(paging.local.RowText(15)) == "                       Paging The SysOp, Please Be Patient",
        c.page_shown);
    EXPECT_EQ(Sounded(p), c.tune_heard);
  }
}

TEST(ReasonInput, ScrollLockChangedWhileTypingIsShownAndFollowed) {
  PagingScenario p;
  p.CallerTypes("Help");
  p.host().Pause(100);
  const Screens& before = p.ScreensNow();
  // Scroll Lock goes on while the caller thinks: no key reaches the door.
  p.DoAt(kReasonInputOpenMs + 200, [&p] { p.host().keyboard().set_scroll_lock(true); });
  p.host().Pause(1000);
  const Screens& after = p.ScreensNow();
  p.host().caller().Send("\r");
  EXPECT_EQ(p.Run(), 10);
  EXPECT_EQ(before.local.RowText(25).substr(55, 3), "On ");
  EXPECT_EQ(after.local.RowText(25).substr(55, 3), "Off");
  EXPECT_EQ(after.local.RowText(10).substr(0, 4), "Help");
  EXPECT_FALSE(Sounded(p));
}

// While nobody types, the wait wakes only to look at a Scroll Lock that may
// have changed unseen; a headless door has none and sleeps until the next key.
TEST(ReasonInput, WakesForScrollLockOnlyWhereAKeyboardHasOne) {
  struct Case {
    const char* name;
    bool has_scroll_lock;
    std::uint64_t fewest_waits;
    std::uint64_t most_waits;
  };
  // Four looks a second over 10 s make 40 waits; the range of 35 to 45 allows for the edges of the
  // window.
  const Case cases[] = {
      {"a terminal's keyboard: four looks a second", true, 35, 45},
      {"headless: no wake-up at all", false, 0, 0},
  };
  // The window opens a second after "Help" is sent, so that the waits for typing and drawing are
  // over before counting starts.
  constexpr std::int64_t kQuietFromMs = kReasonInputOpenMs + 1000;
  constexpr std::int64_t kQuietMs = 10'000;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagingScenario p;
    p.host().keyboard().set_has_scroll_lock(c.has_scroll_lock);
    p.CallerTypes("Help");
    std::uint64_t waits_before = 0;
    std::uint64_t waits_after = 0;
    // Read during the run, as the total at the end would include the waits of the page that
    // follows.
    p.DoAt(kQuietFromMs, [&] { waits_before = p.host().waiter().waits(); });
    p.DoAt(kQuietFromMs + kQuietMs, [&] { waits_after = p.host().waiter().waits(); });
    // The pause counts from the cursor at 2000 ms, so Enter is due at 15500 ms, well after the
    // window closes at 13000.
    p.host().Pause(kQuietFromMs + kQuietMs + 500);
    p.host().caller().Send("\r");
    EXPECT_EQ(p.Run(), 10);
    EXPECT_GE(waits_after - waits_before, c.fewest_waits);
    EXPECT_LE(waits_after - waits_before, c.most_waits);
  }
}

}  // namespace
}  // namespace vel::door::testing
