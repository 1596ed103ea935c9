#include "platform/Screen.h"

#include <gtest/gtest.h>

#include <string>

namespace vel::platform {
namespace {

TEST(Screen, WritesWrapAndScrollInsideTheWindow) {
  Screen screen;
  screen.Window(1, 1, 4, 2);
  screen.Write("abcdefghij");
  EXPECT_EQ(screen.RowText(1).substr(0, 4), "efgh");
  EXPECT_EQ(screen.RowText(2).substr(0, 4), "ij  ");
  EXPECT_EQ(screen.WhereX(), 3);
  EXPECT_EQ(screen.WhereY(), 2);
  EXPECT_EQ(screen.RowText(1).substr(4, 2), "  ");
}

TEST(Screen, ControlCharactersActAsOnAConsole) {
  Screen screen;
  screen.Write("ab\rX\nY\b\bZ");
  EXPECT_EQ(screen.RowText(1).substr(0, 2), "Xb");
  EXPECT_EQ(screen.RowText(2).substr(0, 3), "ZY ");  // LF keeps the column
}

TEST(Screen, ColoursKeepTheOtherHalfOfTheAttribute) {
  Screen screen;
  screen.TextBackground(1);
  screen.TextColor(14);
  EXPECT_EQ(screen.text_attr(), 0x1E);
  screen.TextColor(14 + 16);
  EXPECT_EQ(screen.text_attr(), 0x9E);
  screen.TextBackground(4);
  EXPECT_EQ(screen.text_attr(), 0xCE);
}

// Line editing works inside the window only, as the CRT unit's did: the chat
// windows scroll and clear their own rows without touching their neighbours.
TEST(Screen, LineEditingStaysInsideTheWindow) {
  struct Case {
    const char* name;
    void (*edit)(Screen&);
    const char* rows[4];  // columns 1..6 of rows 1..4 afterwards
  };
  const Case cases[] = {
      {"ClrEol clears to the window's right edge", [](Screen& s) { s.GotoXY(2, 1); s.ClrEol(); },
       {"aaaaaa", "bb   b", "cccccc", "dddddd"}},
      {"InsLine pushes the window's rows down", [](Screen& s) { s.GotoXY(1, 1); s.InsLine(); },
       {"aaaaaa", "b    b", "cbbbbc", "dccccd"}},
      {"DelLine pulls the window's rows up", [](Screen& s) { s.GotoXY(1, 1); s.DelLine(); },
       {"aaaaaa", "bccccb", "cddddc", "d    d"}},
      {"ClrScr clears the window and homes the cursor", [](Screen& s) { s.ClrScr(); s.Write("x"); },
       {"aaaaaa", "bx   b", "c    c", "d    d"}},
      {"GotoXY outside the window is ignored", [](Screen& s) { s.GotoXY(5, 1); s.GotoXY(1, 4); s.Write("y"); },
       {"aaaaaa", "bybbbb", "cccccc", "dddddd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    for (int y = 1; y <= 4; ++y) screen.PutText(1, y, std::string(6, static_cast<char>('a' + y - 1)), 7);
    screen.Window(2, 2, 5, 4);
    c.edit(screen);
    for (int y = 1; y <= 4; ++y) EXPECT_EQ(screen.RowText(y).substr(0, 6), c.rows[y - 1]) << "row " << y;
  }
}

TEST(Screen, CellsOutsideTheScreenReadBlankAndTakeNoWrites) {
  Screen screen;
  screen.Put(0, 1, Cell{'x', 0x1F});
  screen.Put(81, 25, Cell{'x', 0x1F});
  screen.Put(1, 26, Cell{'x', 0x1F});
  EXPECT_EQ(screen.At(0, 1), Cell{});
  EXPECT_EQ(screen.At(80, 26), Cell{});
  for (const std::string& row : screen.Text()) EXPECT_EQ(row, std::string(80, ' '));
  screen.PutText(79, 25, "abc", 0x1F);  // cut at the right edge
  EXPECT_EQ(screen.RowText(25).substr(78), "ab");
  EXPECT_EQ(screen.At(80, 25).attr, 0x1F);
}

}  // namespace
}  // namespace vel::platform
