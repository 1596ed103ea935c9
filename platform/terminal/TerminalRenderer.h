#pragma once
// The renderer the screen model talks to on the SysOp's terminal: console
// style output until the session screen begins, the full-screen grid after.
// It also hands the terminal to a child program and takes it back.

#include <memory>

#include "platform/PassThroughTerminal.h"
#include "platform/PosixProcessRunner.h"
#include "platform/Screen.h"
#include "platform/terminal/ConsoleRenderer.h"

namespace vel::platform::terminal {

class CursesRenderer;
class TerminalDevice;

class TerminalRenderer final : public ScreenRenderer, public TerminalHandover, public PassThroughTerminal {
 public:
  TerminalRenderer(TerminalDevice& device, const Screen& screen);
  ~TerminalRenderer() override;

  void OnTeletype(std::uint8_t ch, std::uint8_t attr) override;
  // The full screen draws from the cells: a stretch of text is passed over whole.
  void OnTeletypeRun(std::string_view run, std::uint8_t attr) override;
  void OnRowsChanged(int top, int bottom) override;
  void OnCursorChanged() override;
  void OnBlinkChanged(bool blink) override;
  void OnBell() override;
  void Flush() override;
  void OnBeginFullScreen() override;
  void OnEndFullScreen() override;
  // The terminal may have a new size (SIGWINCH).
  void Resized();

  void Release() override;
  void Reclaim() override;
  int input_fd() const override;
  int output_fd() const override;
  void Announce(std::string_view text) override;
  void ReleaseRaw() override;
  void WriteRaw(std::string_view bytes) override;
  TerminalSize size() const override;
  std::string term() const override;

 private:
  TerminalDevice& device_;
  const Screen& screen_;
  ConsoleRenderer console_;
  std::unique_ptr<CursesRenderer> curses_;
};

}  // namespace vel::platform::terminal
