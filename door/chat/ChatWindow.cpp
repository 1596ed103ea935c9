/*
 * Keeps one chat window's text and draws changes to it as they are made. Type, LineEnd, Backspace
 * and ExpandMacro alter the stored lines, the current word and the position; StartRow and
 * CarryOver lead on when a row or the window is used up. word_ mirrors the tail of the current
 * line, so a wrap or a macro can cut it off again. Type sends no colour for its key, so ColourFor
 * has to run first. Code that leaves a foreign colour behind sets the shared lastWindow to -1,
 * which makes the next ColourFor send one.
 */
#include "door/chat/ChatWindow.h"

#include <algorithm>

#include "platform/Keyboard.h"

namespace vel::door::chat {
namespace {

using platform::key::kBell;

constexpr int kBellReach = 8;
// CarryOver takes this many lines from the end of the window, so a shape needs at least as many
// rows.
constexpr int kCarriedLines = 3;

// The result indexes the colours of a ColourSet, so the two orders must agree. Characters of no
// class share slot 2 with upper case.
std::size_t ClassIndex(CharClass cls) {
  switch (cls) {
    case CharClass::kPunctuation:
      return 0;
    case CharClass::kDigit:
      return 1;
    case CharClass::kLowerCase:
      return 3;
    case CharClass::kHighBit:
      return 4;
    case CharClass::kUpperCase:
    case CharClass::kNone:
      break;
  }
  return 2;
}

}  // namespace

WindowShape SplitTopShape() { return WindowShape{}; }

WindowShape SplitBottomShape() {
  WindowShape shape;
  shape.firstRow = 15;
  shape.lastRow = 23;
  return shape;
}

// blankWidth has to match the columns: 39 - 2 = 37 blanks cover columns 2 to 38 and leave the rest
// of the row alone.
WindowShape VerticalLeftShape() {
  WindowShape shape;
  shape.firstColumn = 2;
  shape.wrapColumn = 39;
  shape.firstRow = 3;
  shape.lastRow = 22;
  shape.macroFitLimit = 38;
  shape.blankWidth = 37;
  shape.longWordReset = 35;
  shape.bellMovesNearEdge = true;
  return shape;
}

// Text columns 42 to 77, thus 36 blanks; rows, longWordReset and the BEL rule are the left
// window's.
WindowShape VerticalRightShape() {
  WindowShape shape = VerticalLeftShape();
  shape.firstColumn = 42;
  shape.wrapColumn = 78;
  shape.macroFitLimit = 78;
  shape.blankWidth = 36;
  return shape;
}

ChatWindow::ChatWindow(int id, const WindowShape& shape, const ColourSet& colours, ChatPen pen)
    : id_(id), shape_(shape), colours_(colours), pen_(pen) {
  Reset();
}

// Changes the stored state alone; the screen keeps its text until its rows are blanked.
void ChatWindow::Reset() {
  lines_.assign(static_cast<std::size_t>(shape_.rows() + 1), std::string());
  index_ = 0;
  column_ = shape_.firstColumn;
  row_ = shape_.firstRow;
  word_.clear();
}

// Draws nothing and leaves index_ and row_ alone, so the window should be freshly reset. The
// column moves by stored characters, so the text must not hold macro marks.
void ChatWindow::PlaceFirstLine(std::string_view text, std::size_t max_length) {
  const std::string_view shown = text.substr(0, std::min(text.size(), max_length));
  lines_[0] = std::string(shown);
  column_ = shape_.firstColumn + static_cast<int>(shown.size());
}

std::vector<std::string> ChatWindow::lines() const {
  return std::vector<std::string>(lines_.begin(), lines_.begin() + index_ + 1);
}

std::vector<std::string> ChatWindow::ShownLines() const {
  std::vector<std::string> shown;
  for (const std::string& line : lines()) shown.push_back(pen_.macros.Shown(line, MaxMacroCells()));
  return shown;
}

std::uint8_t ChatWindow::ClassColour(CharClass cls) const {
  return static_cast<std::uint8_t>(colours_.colours[ClassIndex(cls)] & 0x0F);
}

void ChatWindow::ColourFor(std::uint8_t key) {
  const CharClass cls = CharClassOf(key);
  // A key without a class takes the one in force, so it costs a colour only when this window did
  // not write last.
  const CharClass wanted = cls == CharClass::kNone ? pen_.shared.current : cls;
  if (wanted != pen_.shared.current || pen_.shared.lastWindow != id_)
    pen_.canvas.SetColour(ClassColour(wanted));
  if (key != kBell && cls != CharClass::kNone) pen_.shared.current = cls;
  pen_.shared.lastWindow = id_;
}

// Sends the colour without asking whether it is needed, then claims it, so the next key of the
// same class sends nothing.
void ChatWindow::RestoreColour() {
  pen_.canvas.SetColour(ClassColour(pen_.shared.current));
  pen_.shared.lastWindow = id_;
}

void ChatWindow::PlaceCursor() { pen_.canvas.MoveTo(column_, row_); }

void ChatWindow::WriteAt(int x, int y, std::string_view text) {
  pen_.canvas.MoveTo(x, y);
  WriteLine(text);
}

// Writes from wherever the cursor stands. Characters collect in a run that goes out when the class
// changes; one without a class joins the current run.
void ChatWindow::WriteLine(std::string_view line) {
  CharClass last = CharClass::kNone;
  std::string run;
  const auto flush = [&] {
    if (!run.empty()) pen_.canvas.Put(run);
    run.clear();
  };
  pen_.macros.Walk(
      line,
      [&](char c) {
        const CharClass cls = CharClassOf(static_cast<std::uint8_t>(c));
        if (cls != CharClass::kNone && cls != last) {
          flush();
          pen_.canvas.SetColour(ClassColour(cls));
          last = cls;
        }
        run += c;
      },
      [&](int entry) {
        flush();
        WriteMacro(entry);
        // The macro left its own colour behind, so the next character with a class must set one,
        // even the same as before the macro.
        last = CharClass::kNone;
      });
  flush();
  pen_.shared.lastWindow = -1;
}

void ChatWindow::WriteMacro(int entry) {
  const MacroText text = pen_.macros.Text(entry, MaxMacroCells());
  std::string run;
  int colour = -1;
  for (const MacroCell& cell : text.cells) {
    if (cell.colour != colour) {
      if (!run.empty()) pen_.canvas.Put(run);
      run.clear();
      pen_.canvas.SetColour(cell.colour);
      colour = cell.colour;
    }
    run += cell.ch;
  }
  if (!run.empty()) pen_.canvas.Put(run);
  pen_.shared.lastWindow = -1;
}

void ChatWindow::BlankRow(int row) {
  pen_.canvas.MoveTo(shape_.firstColumn, row);
  // A window that shares its rows cannot clear to the end: that would wipe its neighbour.
  if (shape_.blankWidth == 0) {
    pen_.canvas.ClearToEndOfRow();
  } else {
    pen_.canvas.Put(std::string(static_cast<std::size_t>(shape_.blankWidth), ' '));
  }
}

// The word behind the cursor column gone from the screen; the column where
// it started. The canvas takes the shortest way back, from wherever the
// caller's cursor stands. A window that shares its rows blanks only the word,
// and leaves the cursor behind the blanks: what follows places it anew.
int ChatWindow::EraseWordOnScreen(std::size_t length) {
  const int start = std::max(1, column_ - static_cast<int>(length));
  pen_.canvas.MoveTo(start, row_);
  if (shape_.blankWidth == 0) {
    pen_.canvas.ClearToEndOfRow();
  } else {
    pen_.canvas.Put(std::string(length, ' '));
  }
  return start;
}

// Relies on word_ being the end of the line; the smaller size keeps the unsigned subtraction from
// wrapping.
void ChatWindow::RemoveWordFromLine() {
  std::string& line = CurrentLine();
  line.resize(line.size() - std::min(line.size(), word_.size()));
}

// Has to run before the line is emptied or carried off, so StartRow, CarryOver and Clear begin
// with it.
void ChatWindow::CompleteLine() {
  if (pen_.listener == nullptr || CurrentLine().empty()) return;
  pen_.listener->LineCompleted(id_, pen_.macros.Shown(CurrentLine(), MaxMacroCells()));
}

// From the last row this opens the spare line and leaves row_ at lastRow + 1, where nothing may be
// drawn.
void ChatWindow::StartRow() {
  CompleteLine();
  ++row_;
  ++index_;
  CurrentLine().clear();
  column_ = shape_.firstColumn;
}

void ChatWindow::CarryOver() {
  CompleteLine();
  const int rows = shape_.rows();
  std::vector<std::string> carried(lines_.begin() + rows - kCarriedLines, lines_.begin() + rows);
  for (int r = shape_.firstRow; r <= shape_.lastRow; ++r) BlankRow(r);
  std::fill(lines_.begin(), lines_.end(), std::string());
  for (int i = 0; i < kCarriedLines; ++i) {
    lines_[static_cast<std::size_t>(i)] = carried[static_cast<std::size_t>(i)];
    WriteStoredLine(i);
  }
  index_ = kCarriedLines;
  row_ = shape_.firstRow + kCarriedLines;
  column_ = shape_.firstColumn;
  word_.clear();
}

bool ChatWindow::CarryOverIfFull() {
  const bool full = (row_ >= shape_.lastRow && column_ >= shape_.wrapColumn) || row_ > shape_.lastRow;
  if (full) CarryOver();
  return full;
}

void ChatWindow::Clear() {
  CompleteLine();
  for (int r = shape_.firstRow; r <= shape_.lastRow; ++r) BlankRow(r);
  Reset();
}

// A word that already starts at the first column gains nothing by moving:
// it stays, and typing goes on in the next row.
void ChatWindow::WrapWord() {
  const std::size_t length = word_.size();
  const bool movable = length > 0 && static_cast<int>(length) < column_ - shape_.firstColumn;
  if (!movable) {
    word_.clear();
    if (row_ < shape_.lastRow) {
      StartRow();
    } else {
      CarryOver();
    }
    return;
  }
  // CarryOver empties word_, so the word is kept here.
  const std::string word = word_;
  // Cut off first, so the listener gets the old row without the word. In the top window a 5-letter
  // word reaching column 79 is erased from column 74 and leaves the column at 6 in the next row.
  RemoveWordFromLine();
  if (row_ < shape_.lastRow) {
    EraseWordOnScreen(length);
    StartRow();
  } else {
    // No erase is needed: the carry-over blanks the rows and writes the shortened line anew.
    CarryOver();
  }
  word_ = word;
  CurrentLine() = word;
  PlaceCursor();
  WriteLine(word);
  column_ = shape_.firstColumn + static_cast<int>(length);
}

void ChatWindow::Type(std::uint8_t key) {
  if (row_ > shape_.lastRow) CarryOver();
  if (key == kBell) {
    word_.clear();
    // In the left window column 31 moves on (31 + 8 = 39) and column 30 stays.
    if (shape_.bellMovesNearEdge && column_ + kBellReach >= shape_.wrapColumn) {
      if (row_ < shape_.lastRow) {
        StartRow();
      } else {
        CarryOver();
      }
      PlaceCursor();
    }
    return;
  }
  // Backspace can return to a full row: 78 characters in the top window put the column at 79,
  // where the next character must not be drawn.
  if (column_ >= shape_.wrapColumn) WrapWord();
  PlaceCursor();
  const char c = static_cast<char>(key);
  pen_.canvas.Put(std::string_view(&c, 1));
  if (key == ' ') {
    word_.clear();
  } else {
    // In the left window the 37th letter of a word finds 36 in word_, empties it and stands alone,
    // so the wrap at column 39 moves just that letter.
    if (shape_.longWordReset != 0 && word_.size() > shape_.longWordReset) word_.clear();
    if (static_cast<int>(word_.size()) < shape_.textWidth()) word_ += c;
  }
  ++column_;
  CurrentLine() += c;
  if (column_ >= shape_.wrapColumn) WrapWord();
}

void ChatWindow::LineEnd() {
  // Without this, a second line end below the window would push index_ past the spare line.
  if (row_ > shape_.lastRow) CarryOver();
  word_.clear();
  StartRow();
  if (row_ <= shape_.lastRow) PlaceCursor();
}

void ChatWindow::Backspace() {
  if (column_ > shape_.firstColumn) {
    PlaceCursor();
    std::string& line = CurrentLine();
    // The mark gives way to the macro's plain text, which then loses its last character like any
    // other. What remains is ordinary text and takes class colours when redrawn.
    if (const std::size_t mark = TrailingMarkLength(line)) {
      // One character stands on either side of the number: a mark of length 4 holds 2 digits.
      const int entry = std::stoi(line.substr(line.size() - mark + 1, mark - 2));
      line.resize(line.size() - mark);
      line += pen_.macros.Text(entry, MaxMacroCells()).plain();
    } else if (!word_.empty()) {
      word_.pop_back();
    }
    if (!line.empty()) line.pop_back();
    --column_;
    pen_.canvas.Put("\b \b");
    return;
  }
  if (row_ <= shape_.firstRow) return;
  CurrentLine().clear();
  --index_;
  --row_;
  const std::string& line = CurrentLine();
  // A mark counts with the length of its expansion, not with its stored one.
  column_ = shape_.firstColumn + static_cast<int>(pen_.macros.VisibleLength(line, MaxMacroCells()));
  // What is typed now starts a word of its own: letters added to the word
  // that ends the joined line never complete a macro keyword across it.
  word_.clear();
  PlaceCursor();
}

bool ChatWindow::ExpandMacro(const MacroRights& rights) {
  if (row_ > shape_.lastRow) return false;
  const auto entry = pen_.macros.Match(word_, rights);
  if (!entry) return false;
  const std::size_t length = word_.size();
  RemoveWordFromLine();
  const int start = EraseWordOnScreen(length);
  const int visible = static_cast<int>(pen_.macros.Text(*entry, MaxMacroCells()).visible());
  // column_ still stands behind the erased word. In the top window, with a 4-letter word and
  // column_ at 70, 9 visible characters give 79 and stay, starting at 66 and leaving column_ at
  // 75; 10 give 80 and go to the next row.
  if (column_ + visible < shape_.macroFitLimit) {
    // The word's erase left the row blank behind the expansion.
    pen_.canvas.MoveTo(start, row_);
    WriteMacro(*entry);
    // Storing the mark instead of the text lets a redraw bring back the macro's own colours.
    CurrentLine() += MacroMark(*entry);
    column_ = column_ - static_cast<int>(length) + visible;
  } else {
    if (row_ < shape_.lastRow) {
      StartRow();
    } else {
      CarryOver();
    }
    CurrentLine() = MacroMark(*entry);
    PlaceCursor();
    WriteMacro(*entry);
    column_ = shape_.firstColumn + visible;
  }
  RestoreColour();
  word_.clear();
  return true;
}

// An empty line draws nothing, so the cursor is not moved there either.
void ChatWindow::WriteStoredLine(int index) {
  const std::string& line = lines_[static_cast<std::size_t>(index)];
  if (line.empty()) return;
  pen_.canvas.MoveTo(shape_.firstColumn, shape_.firstRow + index);
  WriteLine(line);
}

// Blanks nothing, and stops at the last row because index_ may stand on the spare line. The cursor
// is left behind the last text written.
void ChatWindow::Redraw() {
  for (int i = 0; i <= index_ && shape_.firstRow + i <= shape_.lastRow; ++i) WriteStoredLine(i);
  pen_.shared.lastWindow = -1;
}

}  // namespace vel::door::chat
