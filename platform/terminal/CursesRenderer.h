#pragma once
// The whole 80 x 25 grid on the SysOp's terminal through ncursesw: code page
// 437 glyphs as Unicode, the PC colours in the best the terminal has
// (direct colour, 256 colours, 16, or 8 with bold for the bright ones), the
// blink bit as blinking or as a bright background, the cursor. Only rows the
// screen reported as changed are drawn again. A terminal of fewer than 25
// rows shows the bottom ones, the status bar among them.

#include <memory>
#include <vector>

namespace vel::platform {
class Screen;
}

namespace vel::platform::terminal {

class TerminalDevice;

class CursesRenderer {
 public:
  // nullptr when the terminal type is unknown to terminfo (or TERM is "dumb").
  static std::unique_ptr<CursesRenderer> Start(TerminalDevice& device, const Screen& screen);
  CursesRenderer(const CursesRenderer&) = delete;
  CursesRenderer& operator=(const CursesRenderer&) = delete;
  ~CursesRenderer();

  void RowsChanged(int top, int bottom);
  void RedrawAll();
  // The terminal may have a new size (SIGWINCH came): the next flush asks.
  void Resized() { size_known_ = false; }
  void Bell();
  void Flush();
  // Leaves full-screen mode (for a child program); Resume draws everything again.
  void Suspend();
  void Resume();

 private:
  struct State;  // ncurses objects, kept out of this header

  CursesRenderer(TerminalDevice& device, const Screen& screen, std::unique_ptr<State> state);
  void DrawRow(int y);
  int TopRow() const;
  int PairFor(int foreground, int background);
  static void EndAtExit(void* renderer);

  TerminalDevice& device_;
  const Screen& screen_;
  std::unique_ptr<State> state_;
  std::vector<bool> dirty_;
  bool suspended_ = false;
  // The size is known until a resize is told of; a terminal whose resizes
  // are not signalled is asked at every flush.
  bool size_known_ = true;
  int top_ = 1;  // the screen row on the terminal's first line
};

}  // namespace vel::platform::terminal
