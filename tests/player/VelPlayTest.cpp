#include "player/VelPlay.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "platform/testing/TestHost.h"

namespace vel {
namespace {

using platform::RecordingSpeaker;
using platform::testing::TestHost;
using Event = RecordingSpeaker::Event;

const std::vector<std::string> kHeader = {"", "PageTune Player", "For Use With Velmora v3.70"};

// Keeps each marker as drawn: its byte, its colour and whether the cursor was hidden.
class MarkerRecorder final : public platform::ScreenRenderer {
 public:
  struct Drawn {
    std::uint8_t ch;
    std::uint8_t attr;
    bool cursor_visible;
  };
  explicit MarkerRecorder(const platform::Screen& screen) : screen_(screen) {}
  void OnTeletype(std::uint8_t ch, std::uint8_t attr) override {
    if (ch == '/' || ch == '\\' || ch == 196 || ch == 179)
      drawn.push_back({ch, attr, screen_.cursor_visible()});
  }
  std::vector<Drawn> drawn;

 private:
  const platform::Screen& screen_;
};

int PlayWith(TestHost& t, std::vector<std::string> args) { return RunVelPlay(t.host(), args); }

TEST(VelPlayTest, UsageWithoutAPlayableFile) {
  struct Case {
    std::string name;
    std::vector<std::string> args;
  };
  const std::vector<Case> cases = {
      {"no argument", {}},
      {"empty argument", {""}},
      {"missing file", {"NOSUCH.VEL"}},
      {"a directory", {"TUNES"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    TestHost t;
    t.MakeDirectory("TUNES");
    EXPECT_EQ(PlayWith(t, c.args), 0);
    std::vector<std::string> expected = kHeader;
    expected.push_back("Usage : VelPlay.Exe [PageTune.VEL]");
    EXPECT_EQ(t.console().TranscriptLines(), expected);
    EXPECT_TRUE(t.speaker().events().empty());
    EXPECT_EQ(t.clock().MonotonicMs(), 0);
  }
}

TEST(VelPlayTest, NowPlayingNamesTheFileInUpperCaseAndFurtherArgumentsAreIgnored) {
  TestHost t;
  // The name as typed finds the file whatever its case, and is shown upper-cased.
  t.WriteTextFile("Page.Vel", "TONE 440 10\r\n");
  t.keyboard().Pause(50).Type("x");
  EXPECT_EQ(PlayWith(t, {"page.VEL", "ignored.vel"}), 0);

  std::vector<std::string> lines = t.console().TranscriptLines();
  ASSERT_EQ(lines.size(), 4u) << t.console().transcript();
  EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 3), kHeader);
  EXPECT_EQ(lines[3], "Now Playing PAGE.VEL .. \xC4\b");
  // Class colours: upper case 7, lower case 15, digits 11, punctuation 9.
  struct Cell {
    int x, y, colour;
  };
  for (const Cell& c : {Cell{1, 2, 7}, Cell{2, 2, 15}, Cell{22, 3, 15}, Cell{23, 3, 11}, Cell{24, 3, 9},
                        Cell{1, 4, 7}, Cell{2, 4, 15}, Cell{17, 4, 9}}) {
    SCOPED_TRACE("column " + std::to_string(c.x) + ", row " + std::to_string(c.y));
    EXPECT_EQ(t.screen().At(c.x, c.y).attr & 0x0f, c.colour);
  }
  EXPECT_EQ(t.keyboard().pending(), 0u);
}

TEST(VelPlayTest, MarkerSpinsInPlaceWithRandomBrightColoursAndTheCursorHidden) {
  TestHost t;
  MarkerRecorder markers(t.screen());
  t.screen().AddRenderer(markers);
  t.WriteTextFile("WAITS.VEL", "WAIT 10\r\nWAIT 10\r\nWAIT 10\r\n");
  t.keyboard().Pause(1950).Key(27);
  ASSERT_EQ(PlayWith(t, {"WAITS.VEL"}), 0);

  // One marker after each 100 ms step, the last one after the step during which the key came.
  ASSERT_EQ(markers.drawn.size(), 20u);
  const std::uint8_t cycle[] = {196, '\\', 179, '/'};
  std::set<int> colours;
  for (std::size_t i = 0; i < markers.drawn.size(); ++i) {
    SCOPED_TRACE("marker " + std::to_string(i));
    EXPECT_EQ(markers.drawn[i].ch, cycle[i % 4]);
    int colour = markers.drawn[i].attr & 0x0f;
    EXPECT_GE(colour, 10);
    EXPECT_LE(colour, 14);
    colours.insert(colour);
    EXPECT_FALSE(markers.drawn[i].cursor_visible);
  }
  EXPECT_GT(colours.size(), 1u);
  // Always drawn at the same place, right after the name.
  EXPECT_EQ(t.screen().RowText(4).substr(0, 25), "Now Playing WAITS.VEL .. ");
  EXPECT_EQ(static_cast<std::uint8_t>(t.screen().RowText(4)[25]), '/');
  EXPECT_EQ(t.screen().RowText(4).find_first_not_of(' ', 26), std::string::npos);
  // A tune of rests never switches the speaker on.
  for (const Event& e : t.speaker().events()) EXPECT_EQ(e.frequency_hz, 0);
  // After the key: cursor back, black background, a line end.
  EXPECT_TRUE(t.screen().cursor_visible());
  EXPECT_EQ(t.screen().text_attr() & 0x70, 0);
  EXPECT_EQ(t.screen().cursor_y(), 5);
  EXPECT_EQ(t.screen().cursor_x(), 1);
}

// The SysOp's terminal closing (no key can come then) ends the player as a key does.
TEST(VelPlayTest, AKeyOrTheTerminalClosingStopsOnlyAfterTheCurrentNoteAndMarkerStep) {
  struct Case {
    const char* name;
    bool key;
  };
  for (const Case& c : {Case{"a key", true}, Case{"the terminal closing", false}}) {
    SCOPED_TRACE(c.name);
    TestHost t;
    t.WriteTextFile("LONG.VEL",
                    "tone 440 100\r\nREM the stop comes during the note above\r\nTONE 880 100\r\n");
    if (c.key) t.keyboard().Pause(300).Type(" ");
    const auto terminal_gone = [&] { return !c.key && t.clock().MonotonicMs() >= 300; };
    ASSERT_EQ(RunVelPlay(t.host(), std::vector<std::string>{"LONG.VEL"}, {}, terminal_gone), 0);
    const std::vector<Event> expected = {{0, 440}, {1000, 0}, {1000, 0}};
    EXPECT_EQ(t.speaker().events(), expected);
    EXPECT_EQ(static_cast<std::uint8_t>(t.screen().RowText(4)[24]), 196);
    EXPECT_TRUE(t.screen().cursor_visible());
    EXPECT_EQ(t.screen().cursor_y(), 5) << "no line end after the marker";
  }
}

TEST(VelPlayTest, TheTuneRepeatsFromItsFirstLine) {
  TestHost t;
  t.WriteTextFile("TWO.VEL", "TONE 500 10\nTONE 600 20");
  t.keyboard().Pause(550).Type("q");
  ASSERT_EQ(PlayWith(t, {"TWO.VEL"}), 0);
  const std::vector<Event> expected = {{0, 500},   {100, 0}, {100, 0}, {100, 600}, {300, 0}, {300, 0},
                                       {300, 500}, {400, 0}, {400, 0}, {400, 600}, {600, 0}, {600, 0}};
  EXPECT_EQ(t.speaker().events(), expected);
}

TEST(VelPlayTest, ATuneWithoutTimedLinesGivesTheProcessorAway) {
  TestHost t;
  t.WriteTextFile("REMS.VEL", "REM nothing to play\r\nWAIT 0\r\n");
  t.keyboard().Pause(1000).Type("q");
  // Virtual time moves only when the player gives the processor away; without that the key never comes due.
  ASSERT_EQ(PlayWith(t, {"REMS.VEL"}), 0);
  EXPECT_GE(t.clock().MonotonicMs(), 1000);
}

}  // namespace
}  // namespace vel
