#pragma once
// The caller's screen as a real terminal emulator (libvterm) draws the bytes
// the door sent, read back as characters, code page 437 rows and PC
// attributes, so that a test compares it with the local grid.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Screen.h"
#include "tests/support/TcpCaller.h"

struct VTerm;
struct VTermScreen;

namespace vel::door::testing {

class CallerTerminal {
 public:
  CallerTerminal();
  CallerTerminal(CallerTerminal&&) = default;
  CallerTerminal& operator=(CallerTerminal&&) = default;

  // The door's code page 437 bytes, as a UTF-8 terminal receives them.
  void Receive(std::string_view cp437);

  // The character at a cell (1-based), a blank where nothing was drawn.
  char32_t Char(int x, int y) const;
  // Row y as 80 code page 437 characters.
  std::string RowText(int y) const;
  // The PC attribute of a cell: blink * 128 + background * 16 + foreground.
  std::uint8_t Attribute(int x, int y) const;
  int CursorX() const;
  int CursorY() const;

 private:
  struct Free {
    void operator()(VTerm* vt) const;
  };
  std::unique_ptr<VTerm, Free> vt_;
  VTermScreen* screen_ = nullptr;
};

// The caller's screen matches the local grid cell for cell, colours included
// (a blank's colour is not compared), and so does the cursor. rows: the rows
// compared from the top (the local status bar on row 25 is never the
// caller's).
// Whether a row of the caller's screen, drawn from what he received (telnet
// commands included), shows the text; rows: the rows looked at from the top.
bool ScreenShows(std::string_view received, std::string_view text, int rows = platform::kScreenHeight - 1);
// Reads until the caller's screen shows the text (the chat windows are drawn
// in turns, so a text's bytes need not come together); false when the line
// closes or stays quiet first.
bool ReadUntilOnScreen(platform::testing::TcpCaller& caller, const std::string& text);

void ExpectSameScreens(const platform::Screen& local, const CallerTerminal& caller,
                       int rows = platform::kScreenHeight);

}  // namespace vel::door::testing
