#pragma once
// One person's window of a two-window chat: its stored lines (with macro
// marks), its cursor, the word being typed, its colours by character class,
// and what each kind of key does to it: text with word wrap, the carry-over
// of the last three lines when the window is full, line ends, backspace (also
// back onto the previous row), macro expansion, clearing and redrawing.
// Every change is drawn on the canvas as it happens.

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "common/CharClass.h"
#include "door/base/Session.h"
#include "door/chat/ChatCanvas.h"
#include "door/chat/MacroBook.h"

namespace vel::door::chat {

// Where a window sits and how it behaves at its edges.
struct WindowShape {
  int firstColumn = 1;
  int wrapColumn = 79;  // a character that brings the cursor here wraps its word
  int firstRow = 3;
  int lastRow = 11;
  // A macro's expansion stays on the row when the column after the typed
  // word plus its visible length is below this.
  int macroFitLimit = 80;
  // 0: rows are cleared to their end; else the window shares its rows and is
  // blanked with this many blanks from its first column.
  int blankWidth = 0;
  // A word already longer than this is emptied before a character joins it
  // (0: words are only bounded by the row).
  std::size_t longWordReset = 0;
  // BEL: false keeps the cursor; true moves it to the next row when the
  // column + 8 reaches the wrap column.
  bool bellMovesNearEdge = false;

  int rows() const { return lastRow - firstRow + 1; }
  // The widest a row's text may be, and a macro's expansion.
  int textWidth() const { return wrapColumn - firstColumn; }
};

WindowShape SplitTopShape();
WindowShape SplitBottomShape();
WindowShape VerticalLeftShape();
WindowShape VerticalRightShape();

// The class of the colour last set and which window set it: one for both
// windows, so a colour is sent only when the class changes or the other
// window wrote last.
struct SharedClass {
  CharClass current = CharClass::kUpperCase;
  int lastWindow = -1;  // -1: the colour in force is nobody's (after a redraw or a tick)
};

// Told of each line a window completes (Enter, a word wrap, a macro that
// goes on the next row, a full window, a clear), as the screen shows it.
class LineListener {
 public:
  virtual void LineCompleted(int window, std::string_view shown) = 0;

 protected:
  ~LineListener() = default;
};

// The canvas, the shared class and the macros, as every window of one chat
// uses them, and who hears of completed lines (nobody when null).
struct ChatPen {
  ChatCanvas& canvas;
  SharedClass& shared;
  const MacroBook& macros;
  LineListener* listener = nullptr;
};

class ChatWindow {
 public:
  ChatWindow(int id, const WindowShape& shape, const ColourSet& colours, ChatPen pen);

  // Empty: column at the first text column, first row, one empty line, no word.
  void Reset();
  // The text, cut to max_length, becomes line 1 and the cursor stands behind it.
  void PlaceFirstLine(std::string_view text, std::size_t max_length);

  // The key's class colour, set when the class changed or the other window
  // wrote last; a BEL leaves the class as it was.
  void ColourFor(std::uint8_t key);
  // A macro for the word typed so far, expanded in its place; true when one matched.
  bool ExpandMacro(const MacroRights& rights);
  void LineEnd();
  // The carry-over when the window is full (last row at the wrap column, or
  // below the last row); true when it happened.
  bool CarryOverIfFull();
  // CTRL-W: every row and line emptied, typing from the top.
  void Clear();
  // A character of text (BEL included: it only moves the cursor as the
  // layout says).
  void Type(std::uint8_t key);
  void Backspace();
  // The line being typed, as it stands, to the listener (also when the chat ends).
  void CompleteLine();
  // The stored lines written again from the first row, then the colour in force is nobody's.
  void Redraw();
  void PlaceCursor();
  // Text at a place of the screen in this window's class colours; nothing is stored.
  void WriteAt(int x, int y, std::string_view text);
  // Colour of the class in force, for this window.
  void RestoreColour();

  int id() const { return id_; }
  int column() const { return column_; }
  int row() const { return row_; }
  const std::string& word() const { return word_; }
  const WindowShape& shape() const { return shape_; }
  const ColourSet& colours() const { return colours_; }
  // Lines 1..lineCount as stored (macro marks included).
  std::vector<std::string> lines() const;
  // The same lines as the people read them: each macro mark as its
  // expansion's plain text, colour codes removed.
  std::vector<std::string> ShownLines() const;

 private:
  std::uint8_t ClassColour(CharClass cls) const;
  std::string& CurrentLine() { return lines_[static_cast<std::size_t>(index_)]; }
  std::size_t MaxMacroCells() const { return static_cast<std::size_t>(shape_.textWidth() - 1); }
  void WriteLine(std::string_view line);
  void WriteStoredLine(int index);
  void WriteMacro(int entry);
  void BlankRow(int row);
  int EraseWordOnScreen(std::size_t length);
  void RemoveWordFromLine();
  void StartRow();
  void WrapWord();
  void CarryOver();

  int id_;
  WindowShape shape_;
  ColourSet colours_;
  ChatPen pen_;
  // One more line than rows: a line end on the last row opens a line below
  // the window, which the next key carries over.
  std::vector<std::string> lines_;
  int index_ = 0;  // line being typed, from 0
  int column_ = 1;
  int row_ = 3;
  std::string word_;
};

}  // namespace vel::door::chat
