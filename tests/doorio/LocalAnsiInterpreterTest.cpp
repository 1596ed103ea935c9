// The local ANSI interpreter: cursor, clears, attributes, saved position.

#include <gtest/gtest.h>

#include <string>

#include "doorio/LocalAnsiInterpreter.h"
#include "platform/Screen.h"

namespace vel::doorio {
namespace {

// Each case sets a cursor and attribute, interprets one string and compares where both end up. The
// strings give row before column while the table lists x before y, so "\033[2;5H" is expected as x
// 5, y 2.
TEST(LocalAnsiInterpreter, CursorAndAttributes) {
  struct Case {
    const char* name;
    int start_x, start_y;
    std::uint8_t start_attr;
    std::string text;
    int x, y;
    // The low four bits hold the foreground, the next three the background, and 128 is blink.
    // Colour numbers differ from the ANSI ones: "\033[5;31;46m" gives red as 4 and cyan as 3,
    // hence 128 + 0x34.
    std::uint8_t attr;
  };
  const Case cases[] = {
      {"row and column", 1, 1, 7, "\033[2;5H", 5, 2, 7},
      {"empty row part", 3, 3, 7, "\033[;7H", 7, 1, 7},
      {"row alone", 9, 9, 7, "\033[3H", 1, 3, 7},
      {"home", 9, 9, 7, "\033[H", 1, 1, 7},
      {"f like H", 1, 1, 7, "\033[4;6f", 6, 4, 7},
      {"zero column", 9, 9, 7, "\033[4;0H", 1, 4, 7},
      {"beyond the screen is held at its edge", 1, 1, 7, "\033[99;200H", 80, 25, 7},
      {"right stops at column 80", 10, 1, 7, "\033[99C", 80, 1, 7},
      {"up stops at line 1", 1, 3, 7, "\033[5A", 1, 1, 7},
      {"empty count is one", 5, 5, 7, "\033[B\033[D", 4, 6, 7},
      {"zero count is one", 5, 5, 7, "\033[0C", 6, 5, 7},
      {"bold blue", 1, 1, 7, "\033[1;34m", 1, 1, 9},
      {"reset after bold blue", 1, 1, 7, "\033[1;34m\033[0m", 1, 1, 7},
      {"blink red on cyan", 1, 1, 7, "\033[5;31;46m", 1, 1, 128 + 0x34},
      {"reverse", 1, 1, 7, "\033[7m", 1, 1, 0x70},
      {"hidden", 1, 1, 0x1F, "\033[8m", 1, 1, 0},
      {"underline is red", 1, 1, 7, "\033[4m", 1, 1, 4},
      {"empty parameter resets", 1, 1, 0x1F, "\033[m", 1, 1, 7},
      {"keeps the background", 1, 1, 0x17, "\033[32m", 1, 1, 0x12},
      {"unknown numbers are ignored", 1, 1, 7, "\033[38;99;1m", 1, 1, 15},
      {"a parameter that is no number is ignored", 1, 1, 7, "\033[1;3:;34m", 1, 1, 9},
      {"leading zeros and huge numbers", 1, 1, 7, "\033[00031;99999999999;1m", 1, 1, 12},
      {"an empty first parameter resets", 1, 1, 0x1F, "\033[;1m", 1, 1, 15},
      {"save and restore", 4, 4, 7, "\033[s\033[10;10H\033[u", 4, 4, 7},
      {"clear to end of line keeps the cursor", 6, 2, 7, "\033[K", 6, 2, 7},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // Screen and state are new for each case because bold and blink persist in the state and would
    // leak into the next row of the table.
    platform::Screen screen;
    DoorIoState state;
    screen.GotoXY(c.start_x, c.start_y);
    screen.SetTextAttr(c.start_attr);
    InterpretAnsi(screen, c.text, state);
    EXPECT_EQ(screen.cursor_x(), c.x);
    EXPECT_EQ(screen.cursor_y(), c.y);
    EXPECT_EQ(screen.text_attr(), c.attr);
  }
}

TEST(LocalAnsiInterpreter, TextAroundSequences) {
  struct Case {
    const char* name;
    std::string text;
    std::string row1;
  };
  // In the last case six letters leave the cursor in column 7, four steps left bring it to column
  // 3, and clearing from there leaves "ab". The split literal keeps the b out of the hex escape
  // \x1b.
  const Case cases[] = {
      {"plain text", "Hello", "Hello"},
      {"clear then text", "junk\033[2Jok", "ok"},
      {"cut-off sequence is shown as it is", "ab\033[12", "ab\x1b[12"},
      {"escape without bracket is a character", "a\033b",
       "a\x1b"
       "b"},
      {"private sequences do not swallow text", "\033[?7hAB\033[=1hC", "ABC"},
      {"clear to end of line", "abcdef\033[4D\033[K", "ab"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::Screen screen;
    DoorIoState state;
    InterpretAnsi(screen, c.text, state);
    std::string row = screen.RowText(1);
    // Drops the padding blanks. For an all-blank row the search yields npos, and adding 1 wraps to
    // 0, so the whole row is erased.
    row.erase(row.find_last_not_of(' ') + 1);
    EXPECT_EQ(row, c.row1);
  }
}

TEST(LocalAnsiInterpreter, BoldAndBlinkCarryOverToLaterSequences) {
  platform::Screen screen;
  DoorIoState state;
  InterpretAnsi(screen, "\033[1;5;32m", state);
  // Green is 2, bold adds 8 and blink 128.
  EXPECT_EQ(screen.text_attr(), 128 + 10);
  InterpretAnsi(screen, "\033[44m", state);
  EXPECT_EQ(screen.text_attr(), 128 + 0x10 + 10);
  // A colour set directly while bold is on must not wrap into another one.
  screen.SetTextAttr(2);
  state.blinkOn = false;
  // Bold is still on in the state, so blue 1 becomes 9; blink was cleared, so 128 is absent.
  InterpretAnsi(screen, "\033[34m", state);
  EXPECT_EQ(screen.text_attr(), 9);
}

TEST(LocalAnsiInterpreter, WorksInsideTheWindow) {
  platform::Screen screen;
  DoorIoState state;
  screen.Window(11, 6, 30, 10);
  InterpretAnsi(screen, "\033[2;3HX\033[99B", state);
  // Positions in sequences count from the window's corner, but At takes screen coordinates: column
  // 11 + 3 - 1 = 13, row 6 + 2 - 1 = 7.
  EXPECT_EQ(screen.At(13, 7).ch, 'X');
  // Moving down 99 lines stops at the window's bottom row, not at the screen's.
  EXPECT_EQ(screen.cursor_y(), 10);
}

}  // namespace
}  // namespace vel::doorio
