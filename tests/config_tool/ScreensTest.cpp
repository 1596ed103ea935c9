// What VelConf shows while it waits for the SysOp: the run is stopped where
// the scripted keys end, and the screen is read as text and attributes.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "VelConfRun.h"
#include "common/MacroEntry.h"
#include "common/NoPageRecord.h"
#include "config_tool/ScreenBlocks.h"
#include "platform/testing/RecordingRenderer.h"
#include "platform/testing/TestWaiter.h"

namespace {

using vel::config_tool::testing::MenuKeys;
using vel::config_tool::testing::RunToEnd;
using vel::config_tool::testing::WriteConfig;
using vel::platform::testing::TestHost;
namespace key = vel::platform::key;
namespace scan = vel::platform::scan;

// Runs until the keys are used up and VelConf waits for the next one.
void RunUntilWaiting(TestHost& t) { EXPECT_THROW(RunToEnd(t), vel::platform::testing::ScriptExhausted); }

// Each test starts from a saved default configuration. Keys queued through `keys` go to the
// keyboard of `t`, so they must be queued before the run starts; tests that loop over cases make a
// host of their own for each case.
class Screens : public ::testing::Test {
 protected:
  void SetUp() override { WriteConfig(t, vel::DefaultConfigRecord()); }
  std::string Row(int y) { return t.screen().RowText(y); }
  std::string At(int x, int y, std::size_t length) {
    // Screen columns count from 1 and string positions from 0.
    return Row(y).substr(static_cast<std::size_t>(x - 1), length);
  }
  std::uint8_t AttrAt(int x, int y) { return t.screen().At(x, y).attr; }
  std::string Dump() { return vel::platform::testing::ScreenDump(t.screen()); }

  TestHost t;
  MenuKeys keys{t.keyboard()};
};

TEST_F(Screens, EachPullDownHasItsPlaceUnderItsTitle) {
  struct Case {
    const char* title;
    int title_column, box_left, box_height, box_width, item_column, highlight_width;
    const char* first_item;
  };
  // A box normally starts under its title. Other is the exception: its title is at column 67, but
  // a box 20 wide must start at 61 to end at column 80.
  const Case cases[] = {
      {"File", 1, 1, 9, 23, 4, 17, "Save & Exit"},
      {"Strings", 8, 8, 13, 24, 11, 18, "Greetings String"},
      {"Paths", 18, 18, 9, 23, 21, 17, "MsgBase Path"},
      {"Toggles", 26, 26, 18, 30, 29, 24, "Alias Usage          NO "},
      {"Names", 36, 36, 9, 23, 39, 17, "BBS Name"},
      {"Colours", 44, 44, 20, 22, 47, 16, "Sys.Punctuation"},
      {"Page Setup", 54, 54, 8, 24, 57, 18, "Page Hours"},
      {"Other", 67, 61, 11, 20, 63, 16, "Board Number"},
  };
  for (int menu = 0; menu < 8; ++menu) {
    const Case& c = cases[menu];
    SCOPED_TRACE(c.title);
    TestHost host;
    WriteConfig(host, vel::DefaultConfigRecord());
    // The program opens on File, so menu number i, counted from 0, is i steps to the right.
    for (int i = 0; i < menu; ++i) host.keyboard().Extended(scan::kRight);
    RunUntilWaiting(host);
    const vel::platform::Screen& s = host.screen();
    SCOPED_TRACE(vel::platform::testing::ScreenDump(s));
    const std::string title = c.title;
    EXPECT_EQ(s.RowText(2).substr(static_cast<std::size_t>(c.title_column - 1), title.size()), title);
    EXPECT_EQ(s.At(c.title_column, 2).attr, 0x9F);
    // Both edges are inclusive: the File box, 9 high and 23 wide from column 1, ends at row 11 and
    // column 23.
    const int bottom = 3 + c.box_height - 1, right = c.box_left + c.box_width - 1;
    for (const auto& [x, y] : {std::pair{c.box_left, 3}, {right, 3}, {c.box_left, bottom}, {right, bottom}}) {
      EXPECT_EQ(s.At(x, y), (vel::platform::Cell{0333, 0x01})) << x << "," << y;
    }
    // The shadow reaches two columns right of the box and one row below it. For Other that would
    // be column 82, off the screen, so the check is left out there.
    if (right + 2 <= 80) {
      EXPECT_EQ(s.At(right + 2, bottom + 1).attr, 0x08);  // the shadow's corner
    }
    const std::string first = c.first_item;
    EXPECT_EQ(s.RowText(4).substr(static_cast<std::size_t>(c.item_column - 1), first.size()), first);
    // The bar has a fixed width whatever the text: in File it covers columns 4 to 20, and column
    // 21 is back to the normal colour.
    EXPECT_EQ(s.At(c.item_column + c.highlight_width - 1, 4).attr, 0x9F);
    EXPECT_EQ(s.At(c.item_column + c.highlight_width, 4).attr, 0x0F);
    EXPECT_EQ(s.At(c.item_column, 5).attr, 0x0F);
    EXPECT_FALSE(s.cursor_visible());
    // With blinking off, the top bit of an attribute means a bright background, so 0x9F is white
    // on light blue and does not flash.
    EXPECT_FALSE(s.blink());
  }
}

TEST_F(Screens, TheTitleScreenIsTheBackdrop) {
  RunUntilWaiting(t);
  EXPECT_EQ(At(22, 16, 37), " Velmora; Configuration Utility 3.80 ");
  EXPECT_EQ(Row(1), std::string(80, '\315'));
  EXPECT_EQ(Row(24), std::string(80, '\337'));
  EXPECT_EQ(t.screen().At(1, 1).attr, 0x01);
  EXPECT_EQ(Row(25), std::string(80, ' '));
}

TEST_F(Screens, TheToggleShowsItsNewValue) {
  // No key follows the choice, so the run stops with the menu still open and the changed item in
  // view.
  keys.Choose(4, 2);
  RunUntilWaiting(t);
  EXPECT_EQ(At(29, 5, 24), "Force Greeting       YES") << Dump();
  EXPECT_EQ(AttrAt(29, 5), 0x9F);  // still the highlighted item
}

TEST_F(Screens, ANumberPromptShowsItsFieldBetweenPromptAndUnit) {
  keys.Choose(7, 2);
  RunUntilWaiting(t);
  EXPECT_EQ(At(46, 6, 8), "> 30 sec") << Dump();
  // The field proper starts at column 48, after the prompt sign and a space, and is drawn in the
  // highlight colour.
  EXPECT_EQ(t.screen().At(48, 6), (vel::platform::Cell{'3', 0x9F}));
  // The help text has 28 characters, so centring puts it at column 27, which is position 26 in the
  // string.
  EXPECT_EQ(Row(25).substr(26, 28), "Enter the page tune duration");
  EXPECT_TRUE(t.screen().cursor_visible());
}

TEST_F(Screens, APasswordIsShownAsStars) {
  auto config = vel::DefaultConfigRecord();
  config.emergencyPassword = "abc";
  WriteConfig(t, config);
  // The typed letter is added behind the stored text, giving four characters. Enter is not sent,
  // so the field is still open when the screen is read; its unused places show the fill character.
  keys.Choose(7, 5).Type("d");
  RunUntilWaiting(t);
  EXPECT_EQ(At(12, 14, 6), "****\260\260") << Dump();
  EXPECT_EQ(At(13, 12, 23), "Emergency Page Password");
}

TEST_F(Screens, TheColourListOpensOnTheCurrentColour) {
  keys.Choose(6, 16);  // Clock Background, 1 (Blue)
  RunUntilWaiting(t);
  EXPECT_EQ(At(16, 6, 7), "01 Blue") << Dump();
  // The list starts with colour 1 on row 6, so Black, which is colour 0, comes eighth, on row 13
  // and under the number 08.
  EXPECT_EQ(At(16, 13, 8), "08 Black");
  // Black on the usual black background could not be seen.
  EXPECT_EQ(t.screen().At(16, 13).attr & 0xF0, 0x80);  // on dark grey
  EXPECT_EQ(AttrAt(19, 6), 0x9F);
  // Centred: 60 characters from column 11.
  EXPECT_EQ(At(11, 25, 60), "[Clock Background] Use cursor keys to select desired colour.");
}

TEST_F(Screens, ThePageHoursGridFollowsTheCursor) {
  // Right goes from slot 1 to slot 2; Space switches that slot on and moves to slot 3; Down then
  // goes from Sunday to Monday.
  keys.Choose(7, 1).Scan(scan::kRight).Key(' ').Scan(scan::kDown);
  RunUntilWaiting(t);
  EXPECT_EQ(At(3, 4, 76), "\311\315\315\313" + std::string(71, '\315') + "\273") << Dump();
  EXPECT_EQ(At(4, 5, 2), "Mo");
  EXPECT_EQ(At(4, 7, 2), "01");
  EXPECT_EQ(At(7, 7, 5), "00\26301");
  EXPECT_EQ(At(7, 9, 4), "\371\376\263\371");  // Sunday: slot 2 switched on
  EXPECT_EQ(t.screen().At(8, 9).attr, 15);
  EXPECT_EQ(t.screen().At(7, 9).attr, 7);
  // An hour takes three columns, two slots and a divider, so hour h starts at column 7 + 3h: 12:00
  // is at column 43 and 23:30 at 7 + 69 + 1 = 77. Days are two rows apart from Sunday on row 9,
  // which puts Monday on 11 and Saturday on 21.
  EXPECT_EQ(At(43, 11, 2), "\376\376");  // Monday 12:00
  EXPECT_EQ(At(77, 21, 1), "\371");      // Saturday 23:30
  EXPECT_EQ(t.screen().cursor_x(), 10);  // Monday, slot 3
  EXPECT_EQ(t.screen().cursor_y(), 11);
}

TEST_F(Screens, TheMacroListShowsKeywordReplacementAndType) {
  std::vector<std::uint8_t> file;
  for (int i = 0; i < 115; ++i) {
    // Entry 0 is filled in and belongs to a user, entry 1 is empty with creator -1, and the rest
    // stay as created. The three together cover the forms of the type column: USER, SYSOP and
    // dots.
    vel::MacroEntry e = vel::NewMacroEntry(1);
    if (i == 0) {
      e.keyword = "BRB";
      e.replacement = "Be right back";
      e.colour = 14;
      e.creator = 12345;
    }
    if (i == 1) e.creator = -1;
    const auto bytes = vel::WriteMacroEntry(e);
    file.insert(file.end(), bytes.begin(), bytes.end());
  }
  t.WriteFile("Macro.Cfg", file);
  keys.Choose(1, 4).Key(key::kEnter);
  RunUntilWaiting(t);
  // The row is 25 columns of keyword, 3 of gap, 40 of replacement and 8 for the type, 76 in all.
  // Unused places in a field are dots, so BRB is followed by 22 of them.
  EXPECT_EQ(At(3, 2, 76),
            "BRB" + std::string(22, '\372') + "   Be right back" + std::string(27, '\372') + "  USER  ")
      << Dump();
  // The last column shows a block in the macro's own colour, here 14; the empty entry below has a
  // blank there.
  EXPECT_EQ(t.screen().At(79, 2), (vel::platform::Cell{0376, 14}));
  EXPECT_EQ(At(3, 3, 76), std::string(25, '\372') + "   " + std::string(40, '\372') + "  SYSOP ");
  EXPECT_EQ(At(3, 4, 76),
            std::string(25, '\372') + "   " + std::string(40, '\372') + "  \372\372\372\372\372 ");
  EXPECT_EQ(At(79, 3, 1), " ");
  EXPECT_EQ(At(2, 1, 14), " User Keyword ");
}

TEST_F(Screens, ALongQuietUserNameIsShownWhole) {
  std::vector<std::uint8_t> file;
  for (int i = 0; i < 23; ++i) {
    const auto bytes = vel::WriteNoPageRecord(vel::NewNoPageRecord(i == 0 ? std::string(40, 'L') : "Ann"));
    file.insert(file.end(), bytes.begin(), bytes.end());
  }
  t.WriteFile("NoPage.Cfg", file);
  keys.Choose(1, 6);
  RunUntilWaiting(t);
  EXPECT_EQ(At(29, 2, 37), std::string(37, 'L')) << Dump();
  // A short name is filled with dots over 36 columns from column 29, while the long name above is
  // checked over 37.
  EXPECT_EQ(At(29, 3, 36), "Ann" + std::string(33, '\372'));
}

TEST_F(Screens, TheBleepFollowsTheItem) {
  struct Case {
    const char* name;
    int menu, item;
    std::uint8_t leave;  // the key that ends the item
    bool bleeps;
  };
  // A toggle is done as soon as it is chosen and needs no key to leave it, marked by 0. The other
  // items open a field or a list, which Escape closes again, so that a bleep on leaving would be
  // heard too.
  const Case cases[] = {
      {"a toggle", 4, 1, 0, true},
      {"a string", 2, 1, key::kEscape, false},
      {"page duration", 7, 2, key::kEscape, true},
      {"emergency password", 7, 5, key::kEscape, false},
      {"origin line", 8, 3, key::kEscape, false},
      {"BBS type", 8, 5, key::kEscape, true},
      {"a colour", 6, 1, key::kEscape, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost host;
    WriteConfig(host, vel::DefaultConfigRecord());
    MenuKeys menu_keys(host.keyboard());
    menu_keys.Choose(c.menu, c.item);
    if (c.leave != 0) menu_keys.Key(c.leave);
    RunUntilWaiting(host);
    EXPECT_EQ(!host.speaker().events().empty(), c.bleeps);
  }
}

TEST_F(Screens, DisableBleepSilencesTheToggleThatSetsIt) {
  // Other toggles bleep when chosen, as the table above shows for item 1. This one has to be
  // silent at its own change, so the new value must count before the bleep is decided.
  keys.Choose(4, 14);
  RunUntilWaiting(t);
  EXPECT_TRUE(t.speaker().events().empty());
}

// The bottom line takes any text without scrolling the screen: a text that
// would reach the last cell is cut there.
TEST(HelpLine, CentresShortTextsAndNeverScrolls) {
  struct Case {
    std::size_t length;
    int first_column;
    std::size_t shown;
  };
  // The first column is 40 minus half the length, rounded down, plus 1, and never below 1. A text
  // of 79 starts at 40 - 39 + 1 = 2 and loses one character, since column 80 must stay free; one
  // of 200 starts at 1 and shows 79.
  for (const Case& c : {Case{10, 36, 10}, Case{78, 2, 78}, Case{79, 2, 78}, Case{200, 1, 79}}) {
    SCOPED_TRACE(c.length);
    vel::platform::Screen screen;
    // A scroll would move this text off row 1, which is how the test notices one.
    screen.PutText(1, 1, "top", 7);
    vel::config_tool::HelpLine(screen, std::string(c.length, 'h'));
    EXPECT_EQ(screen.RowText(1).substr(0, 3), "top");
    const std::string row = screen.RowText(25);
    EXPECT_EQ(row.find('h'), static_cast<std::size_t>(c.first_column - 1));
    EXPECT_EQ(static_cast<std::size_t>(std::count(row.begin(), row.end(), 'h')), c.shown);
  }
}

}  // namespace
