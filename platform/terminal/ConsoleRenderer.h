#pragma once
// The screen's teletype output as a console program writes it: characters in
// order, colours as SGR sequences, line ends as line ends. What it leaves in
// the terminal stays readable after the program ends (a refused start-up's
// message, for one). Direct cell writes have no place in such a stream and
// are not shown.

#include <cstdint>
#include <string>

namespace vel::platform {
class Screen;
}

namespace vel::platform::terminal {

class TerminalDevice;

class ConsoleRenderer {
 public:
  ConsoleRenderer(TerminalDevice& device, const Screen& screen);
  ConsoleRenderer(const ConsoleRenderer&) = delete;
  ConsoleRenderer& operator=(const ConsoleRenderer&) = delete;
  ~ConsoleRenderer() { Finish(); }

  void Teletype(std::uint8_t ch, std::uint8_t attr);
  // Follows the screen's cursor switch (a player hides it while it plays).
  void CursorChanged();
  void Flush();
  // Back to the terminal's own colours and a visible cursor, everything written.
  void Finish();

 private:
  void ResetColours();

  TerminalDevice& device_;
  const Screen& screen_;
  // A dumb terminal (TERM unset or "dumb") gets the text without colour and cursor codes.
  bool escape_codes_ = true;
  std::string pending_;
  int shown_attr_ = -1;  // attribute the terminal shows now; -1 = its own colours
  bool shown_blink_ = true;
  bool cursor_hidden_ = false;
};

}  // namespace vel::platform::terminal
