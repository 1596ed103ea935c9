/*
 * Edits a copy of the caller's text in a one-line field on the screen. LineEditor holds the copy
 * and the insert position and turns each key event into a change of them, while FieldView maps
 * text indexes to screen cells and paints them. The caller's string is assigned at one point only,
 * after Enter has ended the loop.
 */
#include "common/LineEditor.h"

#include <algorithm>

#include "common/ConsoleHelpers.h"
#include "platform/Keyboard.h"

namespace vel {

namespace {

using namespace platform::key;

// Plain codes from here up are inserted as text; lower ones act as commands or do nothing.
constexpr std::uint8_t kFirstTyped = 28;

class FieldView {
 public:
  // Takes the cursor position as the field's first cell, so the view must be built before anything
  // moves the cursor.
  FieldView(platform::Screen& screen, const LineEditorField& field)
      : screen_(screen), field_(field), x_(screen.WhereX()), y_(screen.WhereY()) {}

  void MoveTo(std::size_t index) { screen_.GotoXY(x_ + static_cast<int>(index), y_); }

  void Fill(std::size_t from, std::size_t count) {
    MoveTo(from);
    screen_.TextColor(field_.fill_colour);
    for (std::size_t i = 0; i < count; ++i) screen_.Write(field_.fill);
  }

  // The text from `from` to its end, then `freed` fill cells after it.
  void DrawFrom(const std::string& text, std::size_t from, std::size_t freed = 0) {
    MoveTo(from);
    screen_.TextColor(field_.text_colour);
    for (std::size_t i = from; i < text.size(); ++i) {
      screen_.Write(field_.echo != 0 ? field_.echo : static_cast<std::uint8_t>(text[i]));
    }
    if (freed > 0) Fill(text.size(), freed);
  }

 private:
  platform::Screen& screen_;
  const LineEditorField& field_;
  int x_;
  int y_;
};

}  // namespace

EditEnd LineEditor(platform::Screen& screen, const NextKeyEvent& next_key, std::string& text,
                   const LineEditorField& field) {
  FieldView view(screen, field);
  std::string edited = text;
  view.Fill(0, field.maximum);
  view.DrawFrom(edited, 0);
  std::size_t pos = edited.size();  // insert position, 0 = before the first character
  view.MoveTo(pos);

  EditEnd end = EditEnd::kEscape;
  for (;;) {
    const platform::KeyEvent event = next_key();
    // An extended key becomes 0 here, so its scan code can't be mistaken for a typed character or
    // for Enter; the switch below reads the scan code itself.
    const std::uint8_t key = event.extended ? 0 : event.code;
    if (key == kEnter) {
      end = EditEnd::kEnter;
      break;
    }
    if (key == kEscape) break;
    if (key >= kFirstTyped) {
      if (edited.size() < field.maximum) {
        edited.insert(edited.begin() + static_cast<std::ptrdiff_t>(pos), static_cast<char>(key));
        view.DrawFrom(edited, pos);
        ++pos;
      }
    } else if (key == kBackspace) {
      if (pos > 0) {
        --pos;
        edited.erase(pos, 1);
        // The text is now one shorter, so its old last cell needs fill: "abc" without "b" draws
        // "c" in cell 1 and fill in cell 2.
        view.DrawFrom(edited, pos, 1);
      }
    } else if (key == kCtrlY) {
      // Must come before clear(), as it needs the old length: a text of 14 characters in a field
      // of maximum 10 has 14 cells to wipe.
      view.Fill(0, std::max(field.maximum, edited.size()));
      edited.clear();
      pos = 0;
    } else if (event.extended) {
      switch (event.code) {
        case platform::scan::kLeft:
          if (pos > 0) --pos;
          break;
        case platform::scan::kRight:
          if (pos < edited.size()) ++pos;
          break;
        case platform::scan::kHome:
          pos = 0;
          break;
        case platform::scan::kEnd:
          pos = edited.size();
          break;
        case platform::scan::kDel:
          if (pos < edited.size()) {
            edited.erase(pos, 1);
            view.DrawFrom(edited, pos, 1);
          }
          break;
        default:
          break;
      }
    }
    // Drawing leaves the cursor behind the last painted cell, so it returns to the insert position
    // after each key.
    view.MoveTo(pos);
  }

  if (end == EditEnd::kEnter) text = edited;
  screen.TextBackground(0);
  return end;
}

}  // namespace vel
