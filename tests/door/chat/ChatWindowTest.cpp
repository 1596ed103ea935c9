// The chat window model on a bare screen grid: word wrap, the carry-over of
// the last three lines, backspace (also onto the previous row and into a
// macro), macro expansion and redraw, class colours, and the vertical
// layout's columns.

#include "door/chat/ChatWindow.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "door/chat/ChatFixture.h"
#include "platform/Screen.h"

namespace vel::door::chat {
namespace {

// Lets a window draw straight onto a platform::Screen, so that the tests can read back cells and
// attributes without a door or a caller.
class ScreenCanvas final : public ChatCanvas {
 public:
  explicit ScreenCanvas(platform::Screen& screen) : screen_(screen) {}
  void MoveTo(int x, int y) override { screen_.GotoXY(x, y); }
  void SetColour(std::uint8_t colour) override {
    screen_.SetTextAttr(colour);
    ++colour_changes;
  }
  void Put(std::string_view text) override { screen_.Write(text); }
  void ClearToEndOfRow() override { screen_.ClrEol(); }
  // Counts each SetColour call, a repeat of the same colour included, so a needless change shows
  // here though the screen would look the same.
  int colour_changes = 0;

 private:
  platform::Screen& screen_;
};

// Sys. colours 9 11 7 15 1 (punctuation, numbers, upper, lower, high bit).
constexpr ColourSet kSysColours{{9, 11, 7, 15, 1}};
constexpr ColourSet kUsrColours{{12, 13, 14, 10, 5}};

// Two windows in the split layout over one 80 by 25 screen. Tests feed keys through Type and Key,
// then compare the rows drawn, the cursor and the lines the window stores.
class WindowTest : public ::testing::Test {
 protected:
  WindowTest() { screen.Window(1, 1, 80, 25); }

  void Type(ChatWindow& w, std::string_view text) {
    for (char c : text) Key(w, static_cast<std::uint8_t>(c));
  }
  // The window's part of the key handling, in the chat's order.
  void Key(ChatWindow& w, std::uint8_t key) {
    // Enter, space and the punctuation in 33 to 47 and 58 to 64 end a word. Digits, letters and
    // the underscore (95) do not, so "brb1" stays a word of its own.
    const bool trigger = key == 13 || key == ' ' || (key >= 33 && key <= 47) || (key >= 58 && key <= 64);
    // This comes before the key itself is handled: the replacement takes the typed word's place
    // first, and the full stop of "brb." then lands behind it.
    if (trigger) w.ExpandMacro(MacroRights{.sysopWindow = true});
    // Enter returns before the carry-over check, so a line ended on the last row stays in view
    // until the next key.
    if (key == 13) {
      w.LineEnd();
      return;
    }
    // Room is made before the colour is set and the character drawn, so both apply to the row the
    // key really lands on.
    w.CarryOverIfFull();
    w.ColourFor(key);
    if (key == 8) {
      w.Backspace();
    } else {
      w.Type(key);
    }
  }
  // Columns count from 1 and both ends are included: Row(3, 41, 80) is the 40 cells of the right
  // half.
  std::string Row(int y, int from = 1, int to = 80) {
    return screen.RowText(y).substr(static_cast<std::size_t>(from - 1),
                                    static_cast<std::size_t>(to - from + 1));
  }
  // A row reads back with its blanks, so the expected text is filled up to the same width; text
  // longer than that would be cut.
  static std::string Padded(std::string text, std::size_t width = 80) {
    text.resize(width, ' ');
    return text;
  }

  platform::Screen screen;
  ScreenCanvas canvas{screen};
  // The order of these members matters: the pen is built from the canvas, the shared class and the
  // macros, and the windows from the pen. Both windows use the same pen, so each can tell that the
  // other wrote last.
  SharedClass shared;
  std::vector<MacroEntry> table{testing::ChatMacro("BRB", "be right back", 14),
                                testing::ChatMacro("RW", "|04Red|15White", 3)};
  MacroBook macros{table, true, [](std::string_view text) { return std::string(text); }};
  ChatPen pen{canvas, shared, macros};
  ChatWindow top{0, SplitTopShape(), kSysColours, pen};
  ChatWindow bottom{1, SplitBottomShape(), kUsrColours, pen};
};

// The 69 letters and a space leave the cursor at column 71, and "abcd " brings it to 76. There
// "efghi" would need columns 76 to 80, beyond the last text column, 78, so the letters already
// drawn move down too.
TEST_F(WindowTest, AWordReachingColumn78MovesWholeToTheNextRow) {
  Type(top, std::string(69, 'x') + " ");
  ASSERT_EQ(top.column(), 71);
  Type(top, "abcd efghi");
  EXPECT_EQ(Row(3), Padded(std::string(69, 'x') + " abcd "));
  EXPECT_EQ(Row(4), Padded("efghi"));
  EXPECT_EQ(top.column(), 6);
  EXPECT_EQ(top.row(), 4);
  EXPECT_EQ(top.lines(), (std::vector<std::string>{std::string(69, 'x') + " abcd ", "efghi"}));
  Type(top, "jk");
  EXPECT_EQ(Row(4), Padded("efghijk"));
}

// With no space in the row there is no word start to break at: 78 letters stay and the other two
// go on below.
TEST_F(WindowTest, ARunLongerThanTheRowBreaksAtTheRowsEndInsteadOfMovingForever) {
  Type(top, std::string(80, 'y'));
  EXPECT_EQ(Row(3), Padded(std::string(78, 'y')));
  EXPECT_EQ(Row(4), Padded("yy"));
  EXPECT_EQ(top.column(), 3);
}

// Rows 3 to 10 take the eight lines and row 11 the z run, which ends with its space at column 71.
// "overflow" would need columns 72 to 79, so it wraps with no row left: the last three lines move
// to rows 3 to 5 and the word follows on row 6.
TEST_F(WindowTest, AWordPastTheLastRowCarriesTheLastThreeLinesToTheTop) {
  for (int line = 1; line <= 8; ++line) Type(top, "line " + std::to_string(line) + "\r");
  Type(top, std::string(70, 'z') + " overflow");
  EXPECT_EQ(Row(3), Padded("line 7"));
  EXPECT_EQ(Row(4), Padded("line 8"));
  EXPECT_EQ(Row(5), Padded(std::string(70, 'z') + " "));
  EXPECT_EQ(Row(6), Padded("overflow"));
  for (int y = 7; y <= 11; ++y) EXPECT_EQ(Row(y), Padded("")) << y;
  EXPECT_EQ(top.row(), 6);
  EXPECT_EQ(top.column(), 9);
  EXPECT_EQ(top.lines().size(), 4u);
}

TEST_F(WindowTest, ALineEndOnTheLastRowCarriesOverAtTheNextKey) {
  for (int line = 1; line <= 9; ++line) Type(top, "line " + std::to_string(line) + "\r");
  EXPECT_EQ(Row(11), Padded("line 9"));
  Type(top, "next");
  EXPECT_EQ(Row(3), Padded("line 7"));
  EXPECT_EQ(Row(5), Padded("line 9"));
  EXPECT_EQ(Row(6), Padded("next"));
  EXPECT_EQ(Row(7), Padded(""));
}

TEST_F(WindowTest, BackspaceAtColumnOneGoesBehindThePreviousRowWithoutDeleting) {
  Type(top, "one\rtwo\r");
  ASSERT_EQ(top.row(), 5);
  Key(top, 8);
  EXPECT_EQ(top.row(), 4);
  EXPECT_EQ(top.column(), 4);
  EXPECT_EQ(Row(4), Padded("two"));
  Key(top, 8);
  EXPECT_EQ(Row(4), Padded("tw"));
  // The word that ends the row is typed on and still wraps whole.
  Type(top, "o " + std::string(70, 'q') + " wrapme");
  // "two " and the 70 letters with their space fill 75 cells, so "wrapme" would run from column 76
  // to 81.
  EXPECT_EQ(Row(5), Padded("wrapme"));
  // On the first row at column 1 nothing happens.
  ChatWindow fresh{2, SplitBottomShape(), kUsrColours, pen};
  Key(fresh, 8);
  EXPECT_EQ(fresh.row(), 15);
  EXPECT_EQ(fresh.column(), 1);
}

// Back at the end of the previous row, the word there is not the word being
// typed: "br", a line end and a backspace, then "b " is no "brb".
TEST_F(WindowTest, BackspaceAtColumnOneLeavesTheCurrentWordEmpty) {
  struct Case {
    std::string typed;
    // Compared as the start of the row, while row4 must match the whole row.
    std::string row3;
    std::string row4;
  };
  const Case cases[] = {
      {"I br\r\bb ", "I brb ", ""},
      {"I br\r\bb\r", "I brb", ""},
      {"brb\rx\b\bbrb ", "be right back", ""},  // a macro typed whole after the join still expands
      {"I br\rb\b\bb ", "I brb ", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    top.Clear();
    Type(top, c.typed);
    EXPECT_EQ(Row(3).substr(0, c.row3.size()), c.row3);
    EXPECT_EQ(Row(4), Padded(c.row4));
  }
}

TEST_F(WindowTest, AMacroExpandsInItsColoursAndBackspaceTurnsItIntoPlainText) {
  Type(top, "I brb.");
  EXPECT_EQ(Row(3), Padded("I be right back."));
  EXPECT_EQ(screen.At(3, 3).attr, 14);
  EXPECT_EQ(screen.At(16, 3).attr, 9);  // the full stop in the punctuation colour
  // The stored line holds a mark for the macro, here the table's first entry, and not the text
  // shown.
  EXPECT_EQ(top.lines()[0], "I " + MacroMark(1) + ".");
  EXPECT_EQ(top.column(), 17);
  Key(top, 8);
  // The first backspace took the full stop; this one reaches into the macro, so the mark becomes
  // its plain text less the last letter.
  Key(top, 8);
  EXPECT_EQ(Row(3), Padded("I be right bac"));
  EXPECT_EQ(top.lines()[0], "I be right bac");
  EXPECT_EQ(top.column(), 15);
}

TEST_F(WindowTest, MacroMatchNeedsAWordEndAndIgnoresCase) {
  struct Case {
    std::string typed;
    std::string shown;
  };
  const std::vector<Case> cases = {
      {"bRb ", "be right back "}, {"brb.", "be right back."}, {"brb\r", "be right back"},
      {"brbx ", "brbx "},         {"brb1 ", "brb1 "},         {"brb_ ", "brb_ "},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.typed);
    top.Clear();
    Type(top, c.typed);
    EXPECT_EQ(Row(3), Padded(c.shown));
  }
}

TEST_F(WindowTest, AMacroThatDoesNotFitGoesToTheNextRowAndRedrawShowsItAgain) {
  Type(top, std::string(60, 'a') + " rw rw brb ");
  // The second one would end at column 78, but the fit is measured from
  // behind the typed word.
  EXPECT_EQ(Row(3), Padded(std::string(60, 'a') + " RedWhite "));
  // The colours come from the codes within the replacement, |04 and |15, and not from the entry's
  // own colour, 3.
  EXPECT_EQ(screen.At(62, 3).attr, 4);
  EXPECT_EQ(screen.At(65, 3).attr, 15);
  EXPECT_EQ(Row(4), Padded("RedWhite be right back "));
  const auto before = screen.Text();
  // The rows are wiped behind the window's back, so Redraw has to rebuild text and colours from
  // the stored lines.
  for (int y = 3; y <= 11; ++y) {
    screen.GotoXY(1, y);
    screen.ClrEol();
  }
  top.Redraw();
  EXPECT_EQ(screen.Text(), before);
  EXPECT_EQ(screen.At(62, 3).attr, 4);
  EXPECT_EQ(screen.At(1, 4).attr, 4);
  EXPECT_EQ(screen.At(10, 4).attr, 14);
}

TEST_F(WindowTest, ClearEmptiesEveryRowAndLine) {
  Type(top, "one\rtwo");
  top.Clear();
  EXPECT_EQ(Row(3), Padded(""));
  EXPECT_EQ(Row(4), Padded(""));
  Type(top, "x");
  // Lines that had outlived Clear would come back on the screen here.
  top.Redraw();
  EXPECT_EQ(Row(3), Padded("x"));
  EXPECT_EQ(top.lines(), std::vector<std::string>{"x"});
}

TEST_F(WindowTest, AColourIsSentOnlyWhenTheClassChangesOrTheOtherWindowWrote) {
  Type(top, "Ab");
  const int after_first = canvas.colour_changes;
  Type(top, "cd ef");  // lower case throughout: no change
  // The space between the words does not count as a change of class either.
  EXPECT_EQ(canvas.colour_changes, after_first);
  Type(bottom, "gh");  // same class, other window
  EXPECT_EQ(canvas.colour_changes, after_first + 1);
  EXPECT_EQ(screen.At(1, 15).attr, 10);
  Type(top, "i");
  EXPECT_EQ(canvas.colour_changes, after_first + 2);
  EXPECT_EQ(screen.At(1, 3).attr, 7);
  EXPECT_EQ(screen.At(2, 3).attr, 15);
}

TEST_F(WindowTest, VerticalColumnsKeepTheirEdges) {
  ChatWindow left{0, VerticalLeftShape(), kSysColours, pen};
  ChatWindow right{1, VerticalRightShape(), kUsrColours, pen};
  // Text in the left column runs from column 2 to 37, which is 36 cells, so four of the 40 letters
  // go on to row 4.
  Type(left, std::string(40, 'L'));
  EXPECT_EQ(Row(3, 1, 40), " " + std::string(36, 'L') + "   ");
  EXPECT_EQ(Row(4, 1, 40), Padded(" LLLL", 40));
  Type(right, std::string(36, 'R'));
  EXPECT_EQ(Row(3, 41, 80), Padded(" " + std::string(36, 'R'), 40));
  Type(right, "r");
  EXPECT_EQ(Row(4, 41, 80), Padded(" r", 40));
  // Words wrap without disturbing the other column.
  Type(left, std::string(20, 'w') + " " + std::string(12, 'v'));
  EXPECT_EQ(Row(4, 1, 40), Padded(" LLLL" + std::string(20, 'w') + " ", 40));
  EXPECT_EQ(Row(5, 1, 40), Padded(" " + std::string(12, 'v'), 40));
  // Both columns share the screen row, so a wrap on the left that cleared to the row's end would
  // wipe this letter.
  EXPECT_EQ(Row(4, 41, 80), Padded(" r", 40));
  for (int y = 3; y <= 22; ++y) {
    EXPECT_EQ(screen.At(39, y).ch, ' ') << y;
    EXPECT_EQ(screen.At(78, y).ch, ' ') << y;
  }
}

TEST_F(WindowTest, VerticalBellNearTheEdgeMovesToTheNextRow) {
  ChatWindow left{0, VerticalLeftShape(), kSysColours, pen};
  // The letters fill columns 2 to 29 and the bell after them stays on the row. After one more
  // letter the next bell moves the cursor to column 2 of row 4, the first text column, while the
  // word stays where it is.
  Type(left, std::string(28, 'a') + "\a");
  EXPECT_EQ(left.row(), 3);
  Type(left, "b\a");
  EXPECT_EQ(left.row(), 4);
  EXPECT_EQ(left.column(), 2);
}

}  // namespace
}  // namespace vel::door::chat
