#pragma once
// A rectangle of the screen drawn the same on both screens: the local grid
// and the caller's terminal. It keeps its own cursor, colour and cells, so a
// window of a chat never depends on where the last output of anyone else
// left either screen: every position it sends the caller is absolute, and
// output never leaves the rectangle (text wraps at its right edge and the
// rectangle scrolls at its bottom, alike on both sides).
//
// Like DoorIo, it draws nothing before the layer is opened; text follows
// localOutput, while clears and cursor moves always act locally; the caller
// gets it only while remoteOutput is on. A caller without ANSI
// (DoorIoState::ansi off) gets the text and its line breaks only, no
// positions, colours or clears.
//
// The local window should cover the pane (DoorIo::Open sets it to the whole
// screen): the pane writes cells directly, but places the local cursor
// through the window. A character in the screen's bottom right cell scrolls
// an ANSI.SYS caller's whole screen, so a pane that reaches it should leave
// that cell alone (clearing it is safe: a pane at the right edge clears
// with ESC[K).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "doorio/DoorIo.h"
#include "platform/Screen.h"

namespace vel::doorio {

class Pane {
 public:
  // Columns left..right and rows top..bottom of the screen, counted from 1
  // and inclusive, held inside the screen. The pane starts blank in colour,
  // with its cursor at its top left; nothing is drawn until asked.
  Pane(DoorIo& io, int left, int top, int right, int bottom, std::uint8_t colour = 7);

  int left() const { return left_; }
  int top() const { return top_; }
  int right() const { return right_; }
  int bottom() const { return bottom_; }
  int width() const { return right_ - left_ + 1; }
  int height() const { return bottom_ - top_ + 1; }

  // The pane in its colour, cursor to its top left.
  void Clear();
  // From the cursor to the pane's right edge.
  void ClearToEol();
  // Cursor within the pane, 1-based; a position outside it is ignored.
  void GotoXY(int x, int y);
  int WhereX() const { return x_; }
  int WhereY() const { return y_; }

  void SetColour(std::uint8_t colour) { colour_ = colour; }
  // Background 0..7, keeping the foreground and blink.
  void SetBackground(std::uint8_t background);
  std::uint8_t colour() const { return colour_; }

  // Text at the cursor in the pane's colour: CR, LF, backspace and bell act
  // as on a console, inside the pane; other bytes are drawn, and go to the
  // caller as they are, so what is written is text, not a caller's raw keys
  // (an ESC or a form feed would act on the caller's terminal).
  void Write(std::string_view text);
  void WriteLine(std::string_view text) { Write(std::string(text) + "\r\n"); }
  // Draws every cell again on both screens (after something else drew over
  // the pane).
  void Redraw();

  // The pane's own record of a cell, pane-relative, 1-based.
  platform::Cell At(int x, int y) const;

 private:
  // The caller's side of one operation, gathered and sent at its end.
  class CallerOutput;

  platform::Cell& CellAt(int x, int y) {
    return cells_[static_cast<std::size_t>((y - 1) * width() + (x - 1))];
  }
  bool Local(bool text) const;
  bool CallerAnsi() const;
  void PutLocal(int x, int y);
  void PlaceLocalCursor();
  void LineFeed(CallerOutput& out);
  void DrawAll(CallerOutput& out);
  void ClearRow(int y, int from_x, CallerOutput& out);

  DoorIo& io_;
  int left_, top_, right_, bottom_;
  std::uint8_t colour_;
  int x_ = 1, y_ = 1;
  std::vector<platform::Cell> cells_;

  // Where the pane left the caller's terminal, valid while nobody else has
  // sent anything since (DoorIo::remote_sends).
  std::uint64_t sends_seen_ = 0;
  bool caller_at_known_ = false;
  int caller_x_ = 0, caller_y_ = 0;  // absolute
  bool caller_colour_known_ = false;
  std::uint8_t caller_colour_ = 0;
};

}  // namespace vel::doorio
