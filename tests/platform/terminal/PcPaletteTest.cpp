/*
 * Pins down how a DOS text attribute byte ends up as colours on a terminal. The byte is first
 * split into foreground, background and blink, then written as an SGR escape sequence, and single
 * PC colours are matched to terminals of 8, 16, 256 or 16 million colours. The tests share no
 * state and compare fixed inputs with exact results.
 */
#include "platform/terminal/PcPalette.h"

#include <gtest/gtest.h>

#include <vector>

namespace vel::platform::terminal {
namespace {

TEST(PcPalette, AttributeMeaningFollowsTheBlinkSwitch) {
  struct Case {
    std::uint8_t attr;
    bool blink_mode;
    CellColours expected;
  };
  // The low four bits give the foreground. 0xCF has 0xC above them: as a plain background that is
  // 12, with bit 7 taken as blink it is 4.
  const std::vector<Case> cases = {
      {0x07, true, {7, 0, false}},    {0x1F, true, {15, 1, false}},
      {0x8E, true, {14, 0, true}},    // bit 7 blinks
      {0x8E, false, {14, 8, false}},  // bit 7 brightens the background
      {0xCF, false, {15, 12, false}}, {0xCF, true, {15, 4, true}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << std::hex << int{c.attr} << " blink " << c.blink_mode);
    EXPECT_EQ(ColoursOf(c.attr, c.blink_mode), c.expected);
  }
}

TEST(PcPalette, SgrSequences) {
  // The leading 0 resets earlier attributes, so a blink from the previous cell cannot linger.
  EXPECT_EQ(SgrFor(0x07, true), "\x1b[0;37;40m");
  EXPECT_EQ(SgrFor(0x1E, true), "\x1b[0;93;44m");  // yellow on blue: PC brown + bright
  EXPECT_EQ(SgrFor(0x8C, true), "\x1b[0;91;40;5m");
  EXPECT_EQ(SgrFor(0x8C, false), "\x1b[0;91;100m");
  EXPECT_EQ(SgrFor(0x64, true), "\x1b[0;31;43m");  // red on brown
}

TEST(PcPalette, TerminalColourByColourCount) {
  struct Case {
    int pc_colour;
    int colours;
    int expected;
  };
  // PC and ANSI numbering swap the red and blue bits, so PC 1 becomes 4 and PC 6 becomes 3. The
  // bright bit adds 8 where there are 16 colours (9 gives 12) and is lost where there are only 8
  // (9 gives 4).
  const std::vector<Case> cases = {
      {1, 8, 4},
      {9, 8, 4},
      {6, 8, 3},
      {1, 16, 4},
      {9, 16, 12},
      {14, 16, 11},
      {0, 256, 16},
      {6, 256, 130},
      {7, 256, 248},
      {8, 256, 240},
      {15, 256, 231},
      {6, 0x1000000, 0xAA5500},
      {9, 0x1000000, 0x5555FF},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.pc_colour << " of " << c.colours);
    EXPECT_EQ(TerminalColour(c.pc_colour, c.colours), c.expected);
  }
}

}  // namespace
}  // namespace vel::platform::terminal
