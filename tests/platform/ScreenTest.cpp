/*
 * Checks a text screen of 80 by 25 cells: what writing, scrolling, line editing and colours leave
 * in the grid, and what attached renderers are told about it. The plain tests read the result back
 * with RowText, At and the cursor getters. The renderer tests attach an object that builds its own
 * picture from the callbacks and compare that picture with the screen, so a change that was made
 * but not announced shows up as a difference. Two further tests send the same text along different
 * paths, watched against unwatched and whole against byte by byte, and demand equal cells and
 * cursor. Coordinates are 1-based throughout, and Write and GotoXY work relative to the current
 * window.
 */
#include "platform/Screen.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace vel::platform {
namespace {

// The window holds four columns and two rows. "abcd" fills row 1 and "efgh" row 2; "ij" needs a
// third row, so the window scrolls, "abcd" is lost and the cursor ends behind the j at column 3 of
// row 2.
TEST(Screen, WritesWrapAndScrollInsideTheWindow) {
  Screen screen;
  screen.Window(1, 1, 4, 2);
  screen.Write("abcdefghij");
  EXPECT_EQ(screen.RowText(1).substr(0, 4), "efgh");
  EXPECT_EQ(screen.RowText(2).substr(0, 4), "ij  ");
  EXPECT_EQ(screen.WhereX(), 3);
  EXPECT_EQ(screen.WhereY(), 2);
  // Columns 5 and 6 lie just right of the window and must stay blank, which shows that the text
  // wrapped at the window's edge.
  EXPECT_EQ(screen.RowText(1).substr(4, 2), "  ");
}

TEST(Screen, ControlCharactersActAsOnAConsole) {
  Screen screen;
  // CR returns to column 1, so X replaces the a. LF then moves down in column 2, where Y lands.
  // The two backspaces move from column 3 to column 1 without erasing, and Z is written in front
  // of the Y.
  screen.Write("ab\rX\nY\b\bZ");
  EXPECT_EQ(screen.RowText(1).substr(0, 2), "Xb");
  EXPECT_EQ(screen.RowText(2).substr(0, 3), "ZY ");  // LF keeps the column
}

// The low four bits hold the text colour, bits 4 to 6 the background and bit 7 the blink.
// Background 1 and colour 14 give 0x1E; adding 16 to the colour sets the blink bit, 0x9E.
// Background 4 then replaces the middle bits alone: 0x80 + 0x40 + 0x0E = 0xCE.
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
      {"ClrEol clears to the window's right edge",
       [](Screen& s) {
         s.GotoXY(2, 1);
         s.ClrEol();
       },
       {"aaaaaa", "bb   b", "cccccc", "dddddd"}},
      {"InsLine pushes the window's rows down",
       [](Screen& s) {
         s.GotoXY(1, 1);
         // The blank line goes in at the window's top, the b and c stretches move down one row and
         // the d stretch falls out at the bottom. Columns 1 and 6 keep their letters.
         s.InsLine();
       },
       {"aaaaaa", "b    b", "cbbbbc", "dccccd"}},
      {"DelLine pulls the window's rows up",
       [](Screen& s) {
         s.GotoXY(1, 1);
         s.DelLine();
       },
       {"aaaaaa", "bccccb", "cddddc", "d    d"}},
      {"ClrScr clears the window and homes the cursor",
       [](Screen& s) {
         s.ClrScr();
         s.Write("x");
       },
       {"aaaaaa", "bx   b", "c    c", "d    d"}},
      {"GotoXY outside the window is ignored",
       [](Screen& s) {
         s.GotoXY(5, 1);
         s.GotoXY(1, 4);
         s.Write("y");
       },
       {"aaaaaa", "bybbbb", "cccccc", "dddddd"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    // Row y is filled with its own letter, a to d, so a row that moved can be recognised in the
    // expected texts.
    for (int y = 1; y <= 4; ++y) screen.PutText(1, y, std::string(6, static_cast<char>('a' + y - 1)), 7);
    screen.Window(2, 2, 5, 4);
    c.edit(screen);
    for (int y = 1; y <= 4; ++y) EXPECT_EQ(screen.RowText(y).substr(0, 6), c.rows[y - 1]) << "row " << y;
  }
}

TEST(Screen, CellsOutsideTheScreenReadBlankAndTakeNoWrites) {
  Screen screen;
  // These are the nearest misses on each side. In a grid stored row by row, (81, 25) and (1, 26)
  // would both come out one cell past the end, and (0, 1) one cell before the start.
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

// A renderer that keeps its own copy of the grid from what it is told, as a
// renderer on another terminal (an attached console) has to.
class MirrorRenderer final : public ScreenRenderer {
 public:
  explicit MirrorRenderer(const Screen& screen) : screen_(screen) {}
  // Both bounds are included. The cells are fetched from the screen during the call, so the copy
  // is right only if the screen changes its cells before it reports them and reports each row it
  // touched.
  void OnRowsChanged(int top, int bottom) override {
    for (int y = top; y <= bottom; ++y) {
      for (int x = 1; x <= kScreenWidth; ++x) cells[(y - 1) * kScreenWidth + (x - 1)] = screen_.At(x, y);
    }
  }
  void OnCursorChanged() override { cursor = {screen_.cursor_x(), screen_.cursor_y()}; }
  void OnTeletype(std::uint8_t ch, std::uint8_t) override { teletype.push_back(static_cast<char>(ch)); }
  void OnBlinkChanged(bool on) override { blink = on; }
  void OnBeginFullScreen() override { full_screen = true; }
  void OnBell() override { ++bells; }

  std::array<Cell, kScreenWidth * kScreenHeight> cells{};
  std::pair<int, int> cursor{0, 0};
  std::string teletype;  // every character written, as a renderer taking them one at a time has them
  bool blink = true;
  bool full_screen = false;
  int bells = 0;

 private:
  const Screen& screen_;
};

// Uses the same row-by-row index as the mirror, so the two arrays can be compared directly.
std::array<Cell, kScreenWidth * kScreenHeight> GridOf(const Screen& screen) {
  std::array<Cell, kScreenWidth * kScreenHeight> grid{};
  for (int y = 1; y <= kScreenHeight; ++y) {
    for (int x = 1; x <= kScreenWidth; ++x) grid[(y - 1) * kScreenWidth + (x - 1)] = screen.At(x, y);
  }
  return grid;
}

// A window as wide as the screen scrolls and edits its own rows only, and
// the rows keep their places through every later edit.
TEST(Screen, AWindowAsWideAsTheScreenScrollsOnlyItsRows) {
  struct Case {
    const char* name;
    void (*edit)(Screen&);
    const char* rows[6];  // the first six columns of rows 1..6 afterwards
  };
  const Case cases[] = {
      {"two line feeds at the bottom",
       [](Screen& s) {
         s.GotoXY(1, 4);
         // The x is written on the window's last row. Each LF there scrolls once, which drops the
         // b and c rows and carries the x up two rows to screen row 3. The column is kept, so the
         // y lands in column 2.
         s.Write("x\n\ny");
       },
       {"aaaaaa", "dddddd", "xeeeee", "      ", " y    ", "ffffff"}},
      {"a wrap at the right edge scrolls",
       [](Screen& s) {
         s.GotoXY(80, 4);
         // The z fills column 80, outside the six columns compared. The w no longer fits on the
         // row, so the window scrolls and the w starts its new last row.
         s.Write("zw");
       },
       {"aaaaaa", "cccccc", "dddddd", "eeeeee", "w     ", "ffffff"}},
      {"DelLine, InsLine and ClrEol after a scroll",
       [](Screen& s) {
         s.GotoXY(1, 4);
         s.Write("\n");
         s.GotoXY(1, 1);
         s.DelLine();
         s.GotoXY(1, 2);
         s.InsLine();
         s.GotoXY(3, 1);
         s.ClrEol();
       },
       {"aaaaaa", "dd    ", "      ", "eeeeee", "      ", "ffffff"}},
      {"ClrScr clears the window only",
       [](Screen& s) {
         s.Write("\n\n\n\n");
         s.ClrScr();
         s.Write("q");
       },
       {"aaaaaa", "q     ", "      ", "      ", "      ", "ffffff"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    MirrorRenderer mirror(screen);
    screen.AddRenderer(mirror);
    for (int y = 1; y <= 6; ++y) screen.PutText(1, y, std::string(6, static_cast<char>('a' + y - 1)), 7);
    // Full width, but rows 2 to 5 only, so the a and f rows stand as untouched neighbours above
    // and below.
    screen.Window(1, 2, kScreenWidth, 5);
    c.edit(screen);
    for (int y = 1; y <= 6; ++y) EXPECT_EQ(screen.RowText(y).substr(0, 6), c.rows[y - 1]) << "row " << y;
    // The screen may be right while a renderer was not told of a moved row; this comparison
    // catches that.
    EXPECT_EQ(mirror.cells, GridOf(screen));
  }
}

TEST(Screen, EveryRendererReceivesTheSameCellsAlsoOneThatComesLate) {
  Screen screen;
  MirrorRenderer first(screen);
  screen.AddRenderer(first);
  screen.AddRenderer(first);  // twice is once
  screen.Write("start-up text\r\n");
  EXPECT_FALSE(first.full_screen);
  screen.BeginFullScreen();
  screen.SetBlink(false);
  screen.SetTextAttr(0x1E);
  screen.ClrScr();
  screen.PutText(30, 12, "status", 0x70);
  screen.Window(1, 1, 40, 3);
  // The first line has 45 characters and wraps at column 40, so the text needs four rows and
  // scrolls the three-row window once. The bell at the end rings while one renderer is attached.
  screen.Write("a window that scrolls over its own three rows\r\nand more\r\nand more\a");

  MirrorRenderer late(screen);
  // The mirror knows nothing but what it is told, so adding it must by itself deliver the blink
  // state, the full-screen state and the whole grid.
  screen.AddRenderer(late);
  EXPECT_TRUE(late.full_screen) << "a renderer that comes during the session screen shows the whole grid";
  EXPECT_FALSE(late.blink);
  EXPECT_EQ(late.cells, GridOf(screen));

  screen.GotoXY(5, 2);
  screen.ClrEol();
  screen.Write("\r\n\r\nscrolled");
  screen.Window(1, 1, kScreenWidth, kScreenHeight);
  screen.InsLine();
  // The second bell reaches both renderers, which gives first two in all and late one.
  screen.Write('\a');
  EXPECT_EQ(first.cells, GridOf(screen));
  EXPECT_EQ(late.cells, GridOf(screen));
  EXPECT_EQ(first.cursor, late.cursor);
  EXPECT_EQ(first.cursor, std::make_pair(screen.cursor_x(), screen.cursor_y()));
  EXPECT_EQ(first.bells, 2);
  EXPECT_EQ(late.bells, 1);

  // A removed renderer gets no more calls: its copy lacks the word on row 25 and so differs from
  // the screen.
  screen.RemoveRenderer(late);
  screen.PutText(1, 25, "after", 0x07);
  EXPECT_EQ(first.cells, GridOf(screen));
  EXPECT_NE(late.cells, GridOf(screen));
}

// A screen nobody watches takes text in stretches; one with a renderer a
// character at a time. Both must end with the same cells and cursor.
TEST(Screen, TextLandsAlikeWithAndWithoutARenderer) {
  struct Case {
    const char* name;
    std::array<int, 4> window;
    std::string text;
  };
  // The narrow window is seven columns by three rows, 21 cells for 36 characters, so it scrolls
  // three times. "wxyz" exactly fills a row of four, where the two ways of writing could disagree
  // on whether the cursor has wrapped yet.
  const Case cases[] = {
      {"a whole row and one more", {1, 1, kScreenWidth, kScreenHeight}, std::string(81, 'r')},
      {"wrapping and scrolling in a narrow window", {3, 2, 9, 4}, "abcdefghijklmnopqrstuvwxyz0123456789"},
      {"controls between stretches", {1, 1, 10, 3}, "abc\rX\nYZ\b\bQ\a1234567890123\r\n\r\n\r\nend"},
      {"ending exactly at the right edge", {5, 5, 8, 6}, "wxyz"},
      {"code page glyphs of control codes", {1, 1, 20, 2}, std::string("\x01\x02\x1b[1m\x7f\xdb", 7)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen watched, unwatched;
    MirrorRenderer mirror(watched);
    watched.AddRenderer(mirror);
    for (Screen* screen : {&watched, &unwatched}) {
      screen->Window(c.window[0], c.window[1], c.window[2], c.window[3]);
      screen->SetTextAttr(0x1E);
      screen->Write(c.text);
    }
    EXPECT_EQ(GridOf(unwatched), GridOf(watched));
    EXPECT_EQ(unwatched.cursor_x(), watched.cursor_x());
    EXPECT_EQ(unwatched.cursor_y(), watched.cursor_y());
    EXPECT_EQ(mirror.cells, GridOf(watched));
    EXPECT_EQ(mirror.cursor, std::make_pair(watched.cursor_x(), watched.cursor_y()));
    // The mirror does not override OnTeletypeRun, so this holds only if a run also arrives as
    // single OnTeletype calls, control characters included and in the order written.
    EXPECT_EQ(mirror.teletype, c.text);
  }
}

// A stretch of text is written as its characters are one at a time, wherever
// a control falls among them and whatever the bytes around it.
TEST(Screen, TextLandsAsItsCharactersDoOneAtATime) {
  std::vector<std::string> texts;
  // Four controls at 20 positions make 80 texts, which would show an error that depends on how far
  // into a stretch the control stands.
  for (const char control : {'\a', '\b', '\n', '\r'}) {
    for (std::size_t at = 0; at < 20; ++at) {
      std::string text = "abcdefghijklmnopqrstuvwxyz";
      text[at] = control;
      texts.push_back(text);
    }
  }
  std::string every_byte;
  // The counter is an int because an eight-bit one could not reach 256, and the loop would not
  // end.
  for (int b = 0; b < 256; ++b) every_byte.push_back(static_cast<char>(b));
  texts.push_back(every_byte);
  texts.push_back(std::string(200, '\xc4') + "\r\n" + std::string(9, '\x8e') + "\b\b" +
                  std::string(90, '\x0e'));
  for (const std::array<int, 4> window :
       {std::array<int, 4>{1, 1, kScreenWidth, kScreenHeight}, {3, 2, 12, 5}}) {
    for (const std::string& text : texts) {
      SCOPED_TRACE(testing::PrintToString(text));
      Screen whole, one_by_one;
      for (Screen* screen : {&whole, &one_by_one}) {
        screen->Window(window[0], window[1], window[2], window[3]);
        // Starting in column 2 makes the first stretch begin inside a row: in the window ten
        // columns wide, nine characters fit before the first wrap.
        screen->GotoXY(2, 2);
        screen->SetTextAttr(0x1E);
      }
      whole.Write(text);
      // The cast hands over bytes such as 0xC4 as 196, where a plain char may be negative.
      for (const char c : text) one_by_one.Write(static_cast<std::uint8_t>(c));
      EXPECT_EQ(GridOf(whole), GridOf(one_by_one));
      EXPECT_EQ(whole.cursor_x(), one_by_one.cursor_x());
      EXPECT_EQ(whole.cursor_y(), one_by_one.cursor_y());
    }
  }
}

// A renderer hears of text a stretch at a time: a row's drawn characters up
// to the window's edge or the next control, each after its cells changed.
TEST(Screen, ARendererIsToldOfTextOneStretchAtATime) {
  class StretchRenderer final : public ScreenRenderer {
   public:
    explicit StretchRenderer(const Screen& screen) : screen_(screen) {}
    void OnTeletype(std::uint8_t ch, std::uint8_t) override {
      told.push_back(std::string(1, static_cast<char>(ch)));
    }
    // Looks for the run in the row last reported by OnRowsChanged. If the run were announced
    // before its cells changed, the text would not be found there, and the added remark would make
    // the comparison with the expected list fail.
    void OnTeletypeRun(std::string_view run, std::uint8_t) override {
      std::string drawn;
      for (int x = 1; x <= kScreenWidth; ++x) drawn.push_back(static_cast<char>(screen_.At(x, row).ch));
      told.push_back(std::string(run) +
                     (drawn.find(run) == std::string::npos ? " (cells not yet changed)" : ""));
    }
    void OnRowsChanged(int top, int) override { row = top; }
    std::vector<std::string> told;
    int row = 0;

   private:
    const Screen& screen_;
  };
  struct Case {
    const char* name;
    std::array<int, 4> window;
    std::string text;
    std::vector<std::string> told;
  };
  // The last window is four columns wide, so ten characters arrive as runs of four, four and two.
  // Controls are expected singly, between the runs they separate.
  const Case cases[] = {
      {"one stretch", {1, 1, kScreenWidth, kScreenHeight}, "hello", {"hello"}},
      {"cut at each control",
       {1, 1, kScreenWidth, kScreenHeight},
       "ab\rc\nd\a",
       {"ab", "\r", "c", "\n", "d", "\a"}},
      {"cut at the window's edge", {3, 2, 6, 4}, "abcdefghij", {"abcd", "efgh", "ij"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    StretchRenderer renderer(screen);
    screen.AddRenderer(renderer);
    screen.Window(c.window[0], c.window[1], c.window[2], c.window[3]);
    screen.Write(c.text);
    EXPECT_EQ(renderer.told, c.told);
  }
}

}  // namespace
}  // namespace vel::platform
