#include "door/chat/DoorCanvas.h"

namespace vel::door::chat {

void DoorCanvas::MoveTo(int x, int y) {
  if (known_ && x == x_ && y == y_) return;
  io_.GotoXY(x, y);
  x_ = x;
  y_ = y;
  known_ = true;
}

void DoorCanvas::SetColour(std::uint8_t colour) { io_.SetColour(colour); }

void DoorCanvas::Put(std::string_view text) {
  io_.Write(text);
  for (char c : text) {
    if (c == '\b') {
      if (x_ > 1) --x_;
    } else {
      ++x_;
    }
  }
}

void DoorCanvas::ClearToEndOfRow() { io_.ClearToEol(); }

}  // namespace vel::door::chat
