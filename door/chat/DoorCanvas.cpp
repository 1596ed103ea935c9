#include "door/chat/DoorCanvas.h"

namespace vel::door::chat {

bool DoorCanvas::CursorKnownAt(int x, int y) const {
  const auto& screen = io_.local_screen();
  return known_ && x == x_ && y == y_ && io_.remote_sends() == sends_ && screen.cursor_x() == x &&
         screen.cursor_y() == y;
}

void DoorCanvas::MoveTo(int x, int y) {
  if (CursorKnownAt(x, y)) return;
  // Past the last column terminals differ, so the position is known only
  // inside the row (the local screen has then wrapped already).
  if (CursorKnownAt(x_, y_)) {
    io_.GotoXYFrom(x_, y_, x, y);
  } else {
    io_.GotoXY(x, y);
  }
  x_ = x;
  y_ = y;
  known_ = true;
  sends_ = io_.remote_sends();
}

void DoorCanvas::SetColour(std::uint8_t colour) {
  const bool unchanged = colour_known_ && colour == colour_ && io_.remote_sends() == sends_ &&
                         io_.local_screen().text_attr() == colour;
  if (unchanged) return;
  io_.ChangeForeground(colour);
  colour_ = colour;
  colour_known_ = true;
  sends_ = io_.remote_sends();
}

void DoorCanvas::Put(std::string_view text) {
  io_.Write(text);
  sends_ = io_.remote_sends();
  for (char c : text) {
    // Each backspace takes one column off, stopping at 1, and every other byte adds one.
    // CursorKnownAt also compares the local cursor, so a miscount leads to another GotoXY.
    if (c == '\b') {
      if (x_ > 1) --x_;
    } else {
      ++x_;
    }
  }
}

void DoorCanvas::ClearToEndOfRow() {
  io_.ClearToEol();
  sends_ = io_.remote_sends();
}

}  // namespace vel::door::chat
