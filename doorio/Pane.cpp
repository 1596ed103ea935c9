/*
 * Draws text in a rectangle of the screen from its own grid of cells, so a scroll or a repaint
 * reads nothing back from either screen. Drawing operations change the grid, copy the cells to the
 * local screen and collect the caller's bytes in a CallerOutput until Finish. The caller's last
 * known cursor and colour are kept in the pane and carry over between operations while nobody else
 * sends. The local cursor and colour are set last. Until the layer is opened, the drawing
 * operations do nothing.
 */
#include "doorio/Pane.h"

#include <algorithm>

#include "doorio/AnsiSequences.h"
#include "platform/Keyboard.h"

namespace vel::doorio {
namespace {

using platform::kScreenHeight;
using platform::kScreenWidth;

}  // namespace

// What one operation sends the caller: positions and colours only where the
// caller's terminal is not already there, all in one send at the end.
class Pane::CallerOutput {
 public:
  explicit CallerOutput(Pane& pane)
      : pane_(pane), active_(pane.io_.state.opened && pane.io_.state.remoteOutput) {
    // Other output may have moved the caller's cursor or changed the colour, so a different send
    // count makes both unknown and the next MoveTo and Colour send them again.
    if (pane_.io_.remote_sends() != pane_.sends_seen_) {
      pane_.caller_at_known_ = false;
      pane_.caller_colour_known_ = false;
    }
  }

  // Leaves the caller's cursor at the pane's cursor and sends it all.
  void Finish() {
    if (!active_) return;
    // Pane coordinates start at 1, hence the -1: with left_ 10 and x_ 3 the caller's column is 12.
    if (pane_.CallerAnsi()) MoveTo(pane_.left_ + pane_.x_ - 1, pane_.top_ + pane_.y_ - 1);
    if (bytes_.empty()) return;
    pane_.io_.WriteRemote(bytes_, 0);
    // The send just made raised the count too; unless the new value is kept, the next operation
    // takes the pane's own bytes for someone else's.
    pane_.sends_seen_ = pane_.io_.remote_sends();
    bytes_.clear();
  }

  // A cell's character at an absolute position, in its colour.
  void Put(int x, int y, platform::Cell cell) {
    if (!active_) return;
    if (!pane_.CallerAnsi()) {
      bytes_ += static_cast<char>(cell.ch);
      return;
    }
    MoveTo(x, y);
    Colour(cell.attr);
    bytes_ += static_cast<char>(cell.ch);
    // Past the last column terminals differ (ANSI.SYS wraps at once, VT
    // terminals wait for the next character), so the position is then unknown.
    if (x < kScreenWidth) {
      pane_.caller_x_ = x + 1;
    } else {
      pane_.caller_at_known_ = false;
    }
  }

  // Clears an absolute row from x to the screen's right edge, in a colour.
  void ClearToScreenEnd(int x, int y, std::uint8_t colour) {
    if (!active_ || !pane_.CallerAnsi()) return;
    MoveTo(x, y);
    Colour(colour);
    // Clearing does not move the cursor, so caller_x_ and caller_y_ still hold.
    bytes_ += kClearToEolSequence;
  }

  // A line break, for a caller who gets no positions.
  void PlainLineBreak() {
    if (active_ && !pane_.CallerAnsi()) bytes_ += "\r\n";
  }
  void Bell() {
    if (active_) bytes_ += static_cast<char>(platform::key::kBell);
  }

 private:
  void MoveTo(int x, int y) {
    if (pane_.caller_at_known_ && pane_.caller_x_ == x && pane_.caller_y_ == y) return;
    bytes_ += CursorSequence(x, y);
    pane_.caller_x_ = x;
    pane_.caller_y_ = y;
    pane_.caller_at_known_ = true;
  }
  void Colour(std::uint8_t colour) {
    if (pane_.caller_colour_known_ && pane_.caller_colour_ == colour) return;
    bytes_ += ColourSequence(colour, pane_.io_.state).sequence;
    pane_.caller_colour_ = colour;
    pane_.caller_colour_known_ = true;
  }

  Pane& pane_;
  bool active_;
  std::string bytes_;
};

// The right and bottom edges are clamped against the clamped left_ and top_, so the pane has at
// least one cell: left 20 with right 10 gives right_ 20. The initialisers read other members,
// which must therefore be declared before them.
Pane::Pane(DoorIo& io, int left, int top, int right, int bottom, std::uint8_t colour)
    : io_(io),
      left_(std::clamp(left, 1, kScreenWidth)),
      top_(std::clamp(top, 1, kScreenHeight)),
      right_(std::clamp(right, left_, kScreenWidth)),
      bottom_(std::clamp(bottom, top_, kScreenHeight)),
      colour_(colour),
      cells_(static_cast<std::size_t>(width() * height()), platform::Cell{' ', colour}) {}

// Text is shown only with localOutput on; ClearRow passes false, so clearing shows even while it
// is off.
bool Pane::Local(bool text) const { return io_.state.opened && (!text || io_.state.localOutput); }

bool Pane::CallerAnsi() const { return io_.state.ansi; }

platform::Cell Pane::At(int x, int y) const {
  if (x < 1 || x > width() || y < 1 || y > height()) return {};
  return cells_[static_cast<std::size_t>((y - 1) * width() + (x - 1))];
}

void Pane::PutLocal(int x, int y) { io_.local_screen().Put(left_ + x - 1, top_ + y - 1, CellAt(x, y)); }

void Pane::PlaceLocalCursor() {
  platform::Screen& screen = io_.local_screen();
  // The screen's GotoXY counts from its window's corner: left_ 10, x_ 3 and window_left 5 give
  // column 8.
  screen.GotoXY(left_ + x_ - screen.window_left(), top_ + y_ - screen.window_top());
  screen.SetTextAttr(colour_);
}

void Pane::ClearRow(int y, int from_x, CallerOutput& out) {
  for (int x = from_x; x <= width(); ++x) {
    CellAt(x, y) = platform::Cell{' ', colour_};
    if (Local(false)) PutLocal(x, y);
  }
  // Clearing to the screen's edge would wipe what stands right of a narrower pane, so that one
  // gets spaces instead.
  if (right_ == kScreenWidth) {
    out.ClearToScreenEnd(left_ + from_x - 1, top_ + y - 1, colour_);
  } else {
    for (int x = from_x; x <= width(); ++x) out.Put(left_ + x - 1, top_ + y - 1, CellAt(x, y));
  }
}

void Pane::Clear() {
  if (!io_.state.opened) return;
  CallerOutput out(*this);
  for (int y = 1; y <= height(); ++y) ClearRow(y, 1, out);
  x_ = 1;
  y_ = 1;
  out.Finish();
  PlaceLocalCursor();
}

void Pane::ClearToEol() {
  if (!io_.state.opened) return;
  CallerOutput out(*this);
  ClearRow(y_, x_, out);
  out.Finish();
  PlaceLocalCursor();
}

void Pane::GotoXY(int x, int y) {
  if (!io_.state.opened || x < 1 || x > width() || y < 1 || y > height()) return;
  x_ = x;
  y_ = y;
  CallerOutput(*this).Finish();
  PlaceLocalCursor();
}

void Pane::SetBackground(std::uint8_t background) {
  // Keeps the foreground and the top bit and replaces bits 4 to 6: 0x1E with background 4 becomes
  // 0x4E.
  colour_ = static_cast<std::uint8_t>((colour_ & 0x8F) | ((background & 7) << 4));
}

void Pane::DrawAll(CallerOutput& out) {
  for (int y = 1; y <= height(); ++y) {
    for (int x = 1; x <= width(); ++x) {
      if (Local(true)) PutLocal(x, y);
      out.Put(left_ + x - 1, top_ + y - 1, CellAt(x, y));
    }
  }
}

void Pane::LineFeed(CallerOutput& out) {
  if (y_ < height()) {
    ++y_;
    return;
  }
  // Rotating by one row width puts the top row last, where it is blanked; y_ stays on the bottom
  // row.
  std::rotate(cells_.begin(), cells_.begin() + width(), cells_.end());
  std::fill(cells_.end() - width(), cells_.end(), platform::Cell{' ', colour_});
  DrawAll(out);
}

void Pane::Write(std::string_view text) {
  if (!io_.state.opened) return;
  CallerOutput out(*this);
  for (const char c : text) {
    const auto ch = static_cast<std::uint8_t>(c);
    switch (ch) {
      case '\r':
        x_ = 1;
        break;
      case '\n':
        out.PlainLineBreak();
        LineFeed(out);
        break;
      case platform::key::kBackspace:
        // Only steps back, stopping at column 1; the cell keeps its character.
        if (x_ > 1) --x_;
        break;
      case platform::key::kBell:
        if (Local(true) && io_.state.localBell) io_.local_screen().Write(ch);
        out.Bell();
        break;
      default:
        CellAt(x_, y_) = platform::Cell{ch, colour_};
        if (Local(true)) PutLocal(x_, y_);
        out.Put(left_ + x_ - 1, top_ + y_ - 1, CellAt(x_, y_));
        // Wraps as soon as the last column is filled, so x_ never passes width() and a full bottom
        // row scrolls at once.
        if (x_ < width()) {
          ++x_;
        } else {
          x_ = 1;
          out.PlainLineBreak();
          LineFeed(out);
        }
        break;
    }
  }
  out.Finish();
  PlaceLocalCursor();
}

void Pane::Redraw() {
  if (!io_.state.opened) return;
  CallerOutput out(*this);
  DrawAll(out);
  out.Finish();
  PlaceLocalCursor();
}

}  // namespace vel::doorio
