// The status bar on row 25 and the message box of the call's ends, as the
// SysOp sees them on the local screen.

#include <gtest/gtest.h>

#include <string>

#include "OpenDoor.h"
#include "door/base/MessageBox.h"
#include "door/base/StatusBar.h"
#include "door/chat/ChatWait.h"
#include "platform/testing/RecordingRenderer.h"

namespace vel::door::testing {
namespace {

// An 80-column row built from texts at their columns.
std::string RowWith(std::initializer_list<std::pair<int, std::string>> fields) {
  // Columns count from 1 as on the screen, so column 33 lands at index 32. Each text overwrites
  // the blanks beneath it and the row stays 80 long, provided the text ends by column 80; a longer
  // one would lengthen the row and fail the comparison.
  std::string row(80, ' ');
  for (const auto& [column, text] : fields)
    row.replace(static_cast<std::size_t>(column - 1), text.size(), text);
  return row;
}

// The separator has to be a string of its own, joined with +. Written in one literal with "F1
// Help", the hex escape would also take in the F and the 1, which are hex digits.
const std::string kBar = "\xB3";

TEST(StatusBar, ShowsEveryFieldForEachKindOfCall) {
  struct Case {
    const char* name;
    OpenDoor::Line line;
    bool ansi, vip, switched, sound_on, scroll_lock;
    std::string row;
  };
  // The sound field reads "On " only when sound is on and Scroll Lock is off: the third case has
  // sound on and still shows "Off". A local run shows "Local" where the remote calls show the
  // speed. The fields from column 33 take 46 characters, so they end at column 78.
  const Case cases[] = {
      {"remote ANSI caller", OpenDoor::Line::kRemote, true, false, false, true, false,
       RowWith({{1, " John Smith"},
                {33, kBar + "F1 Help" + kBar + "Normal" + kBar + "Node3 " + kBar + "On " + kBar + "14400" +
                         kBar + "   " + kBar + "Tl: 00042"}})},
      {"ASCII VIP, switched, sound off", OpenDoor::Line::kRemote, false, true, true, false, false,
       RowWith({{1, " John Smith"},
                {33, kBar + " Ascii " + kBar + "Switch" + kBar + "Node3 " + kBar + "Off" + kBar + "14400" +
                         kBar + "Vip" + kBar + "Tl: 00042"}})},
      {"local run with Scroll Lock on", OpenDoor::Line::kLocal, true, false, false, true, true,
       RowWith({{1, " John Smith"},
                {33, kBar + "F1 Help" + kBar + "Normal" + kBar + "Node3 " + kBar + "Off" + kBar + "Local" +
                         kBar + "   " + kBar + "Tl: 00042"}})},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenDoor d(c.line);
    d.door.state.caller.ansi = c.ansi;
    d.door.state.vipUser = c.vip;
    d.door.state.soundOn = c.sound_on;
    d.t.keyboard().set_scroll_lock(c.scroll_lock);
    DrawStatusBar(d.door, c.switched ? TypingMode::kSwitched : TypingMode::kNormal);
    EXPECT_EQ(d.t.screen().RowText(25), c.row);
    const auto& screen = d.t.screen();
    // The high digit of an attribute is the background and the low one the foreground: 1 is blue,
    // B light cyan, 0 black and F white.
    EXPECT_EQ(screen.At(2, 25).attr, 0x1B);   // the name in light cyan on blue
    EXPECT_EQ(screen.At(33, 25).attr, 0x10);  // separators black on blue
    EXPECT_EQ(screen.At(34, 25).attr, 0x1F);
    // The last field ends at column 78, so this checks that the blue runs on to the screen's edge.
    EXPECT_EQ(screen.At(80, 25).attr, 0x1F);
    // Drawing on row 25 must not leave the cursor there, or the next text would start on the bar.
    EXPECT_EQ(screen.cursor_x(), 1);
    EXPECT_EQ(screen.cursor_y(), 1);
  }
}

TEST(StatusBar, ClearsBothScreensTheWayTheCallerUnderstands) {
  struct Case {
    const char* name;
    bool ansi;
    bool chat_screen_file;
    std::string sent;
  };
  const Case cases[] = {
      {"ANSI caller", true, false, "\033[2J\033[H"},
      {"caller without ANSI gets a form feed", false, false, "\f"},
      {"a chat screen file stays", true, true, ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    OpenDoor d;
    d.door.state.caller.ansi = c.ansi;
    // A marker well away from row 25: it disappears only if the whole local screen is cleared, not
    // just the bar's row.
    d.t.screen().PutText(1, 5, "old text", 7);
    DrawStatusBar(d.door, TypingMode::kNormal,
                  c.chat_screen_file ? BarUnder::kChatScreenFile : BarUnder::kClearedScreens);
    EXPECT_NE(d.t.caller().transmitted().find(c.sent), std::string::npos) << d.t.caller().transmitted();
    // Searching for an empty string succeeds in any output, so the check above proves nothing for
    // this case. Only the exact comparison shows that the caller was sent nothing.
    if (c.sent.empty()) {
      EXPECT_EQ(d.t.caller().transmitted(), "");
    }
    EXPECT_EQ(d.t.screen().RowText(5).starts_with("old text"), c.chat_screen_file);
  }
}

TEST(StatusBar, TheMinuteTickRewritesSoundAndMinutesLeftOnly) {
  OpenDoor d;
  DrawStatusBar(d.door, TypingMode::kNormal);
  // The cursor is parked away from both the home position and the bar, so the checks at the end
  // can tell a restored cursor from one that was reset.
  d.t.screen().GotoXY(10, 7);
  d.door.state.caller.minutesLeft = 7;
  // The name changes in the state but must not reach the screen, which shows that the tick leaves
  // the rest of the row as first drawn.
  d.door.state.caller.fullName = "Somebody Else";
  d.t.keyboard().set_scroll_lock(true);
  UpdateStatusBarTick(d.door);
  const std::string row = d.t.screen().RowText(25);
  // Offsets count from 0: 55 is column 56, the sound field, and 69 is column 70, the minutes left.
  EXPECT_EQ(row.substr(55, 3), "Off");
  EXPECT_EQ(row.substr(69, 9), "Tl: 00007");
  EXPECT_EQ(row.substr(0, 11), " John Smith");
  EXPECT_EQ(d.t.screen().cursor_x(), 10);
  EXPECT_EQ(d.t.screen().cursor_y(), 7);
}

// The tick keeps its own last minute: the call's start time stays as
// start-up set it, whatever the chats counted since.
TEST(MinuteTick, CountsEachMinuteThatTurnsOnceAndKeepsTheCallsStart) {
  struct Step {
    std::int64_t advance_ms;
    bool ticked;
    std::int16_t minutes_left;
  };
  // Time adds up over the steps: 59 seconds are not enough, one more reaches 12:01 and takes a
  // minute off, and asking again at the same time takes nothing. The last step jumps three minutes
  // ahead yet costs only one, 28 to 27, because a call counts at most one minute.
  const Step steps[] = {{0, false, 30},      {59'000, false, 30}, {1'000, true, 29},     {0, false, 29},
                        {30'000, false, 29}, {30'000, true, 28},  {3 * 60'000, true, 27}};
  OpenDoor d;
  d.t.clock().SetNow(platform::LocalTime{.hour = 12, .minute = 0});
  d.door.state.startTime = "12:00";
  // Set to the clock's own minute, so the first call, with no time passed, finds nothing to count.
  d.door.minuteCounted = "12:00";
  d.door.config.suspendTime = false;
  d.door.state.caller.minutesLeft = 30;
  std::int64_t elapsed_ms = 0;
  for (const Step& step : steps) {
    elapsed_ms += step.advance_ms;
    SCOPED_TRACE(elapsed_ms);
    d.t.clock().Advance(step.advance_ms);
    EXPECT_EQ(chat::MinuteTick(d.door, {}), step.ticked);
    EXPECT_EQ(d.door.state.caller.minutesLeft, step.minutes_left);
  }
  EXPECT_EQ(d.door.state.startTime.str(), "12:00");
}

TEST(MessageBox, DrawsItsShadowUnderTheBoxAndLeavesTheCallerAlone) {
  OpenDoor d;
  auto& screen = d.t.screen();
  // Row 15 lies just below the box. Filling it with visible characters shows that the shadow
  // changes the colour and keeps the text.
  screen.PutText(1, 15, std::string(80, 'x'), 0x07);
  ShowMessageBox(d.door, "    Error Occurred!       ", "  Remote Carrier Lost!   ");
  EXPECT_EQ(screen.RowText(12).substr(26, 26), "      Velmora v3.80       ");
  EXPECT_EQ(screen.RowText(13).substr(26, 26), "    Error Occurred!       ");
  // The text passed in is 25 characters long and the box is 26 wide, columns 27 to 52, so one
  // blank is added at the end.
  EXPECT_EQ(screen.RowText(14).substr(26, 26), "  Remote Carrier Lost!    ");
  EXPECT_EQ(screen.At(27, 12).attr, 0x1F);
  // 0x9F is the title's 0x1F with the top bit set, which is the blink bit in text-mode attributes.
  EXPECT_EQ(screen.At(27, 13).attr, 0x9F);
  EXPECT_EQ(screen.At(27, 14).attr, 0xF0);
  // The shadow: two columns to the right and one row down, characters kept.
  EXPECT_EQ(screen.At(53, 13).attr, 0x08);
  EXPECT_EQ(screen.At(54, 15), (platform::Cell{'x', 0x08}));
  EXPECT_EQ(screen.At(29, 15), (platform::Cell{'x', 0x08}));
  // The shadow's lower edge starts two columns in from the box's left side at 27, so column 28
  // keeps its old colour while 29 is darkened.
  EXPECT_EQ(screen.At(28, 15), (platform::Cell{'x', 0x07}));
  EXPECT_EQ(screen.At(55, 13).attr, 0x07);
  EXPECT_EQ(d.t.caller().transmitted(), "");
}

}  // namespace
}  // namespace vel::door::testing
