#pragma once
// The caller's screen as a real terminal emulator (libvterm) draws the bytes
// the door sent, read back as code page 437 rows and PC attributes, so a test
// compares it with the local grid.

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

struct VTerm;
struct VTermScreen;

namespace vel::door::testing {

class CallerTerminal {
 public:
  CallerTerminal();
  ~CallerTerminal();
  CallerTerminal(const CallerTerminal&) = delete;
  CallerTerminal& operator=(const CallerTerminal&) = delete;

  // The door's code page 437 bytes, as a UTF-8 terminal receives them.
  void Receive(std::string_view cp437);

  // Row y (1-based) as 80 code page 437 characters.
  std::string RowText(int y) const;
  // The PC attribute of a cell (background * 16 + foreground).
  std::uint8_t Attribute(int x, int y) const;
  int CursorX() const;
  int CursorY() const;

 private:
  VTerm* vt_ = nullptr;
  VTermScreen* screen_ = nullptr;
};

}  // namespace vel::door::testing
