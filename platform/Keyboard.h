#pragma once
// The local (SysOp's) keyboard as the BIOS delivers it: ASCII codes, or 0
// followed by the PC scan code for extended keys.

#include <cstdint>

namespace vel::platform {

// PC scan codes of the extended keys the programs use.
namespace scan {
inline constexpr std::uint8_t kF1 = 59;  // F1..F10 = 59..68
inline constexpr std::uint8_t kF10 = 68;
inline constexpr std::uint8_t kHome = 71;
inline constexpr std::uint8_t kUp = 72;
inline constexpr std::uint8_t kPgUp = 73;
inline constexpr std::uint8_t kLeft = 75;
inline constexpr std::uint8_t kRight = 77;
inline constexpr std::uint8_t kEnd = 79;
inline constexpr std::uint8_t kDown = 80;
inline constexpr std::uint8_t kPgDn = 81;
inline constexpr std::uint8_t kIns = 82;
inline constexpr std::uint8_t kDel = 83;
inline constexpr std::uint8_t kAltF1 = 104;  // ALT-F1..ALT-F10 = 104..113
// ALT + letter: the scan code of the letter's key.
std::uint8_t AltLetter(char letter);  // 'A'..'Z' (either case); 0 for others
}  // namespace scan

// Codes of the plain keys and control characters the programs act on.
namespace key {
inline constexpr std::uint8_t kBell = 7;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kCtrlX = 24;
inline constexpr std::uint8_t kCtrlY = 25;
inline constexpr std::uint8_t kCtrlZ = 26;
inline constexpr std::uint8_t kEscape = 27;
inline constexpr std::uint8_t kDelete = 127;
}  // namespace key

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // A key code waits (the second byte of an extended key counts as waiting).
  virtual bool KeyPressed() = 0;
  // Next key code; only meaningful when KeyPressed() is true (0 otherwise).
  virtual std::uint8_t ReadKey() = 0;
  // Scroll Lock state (BIOS keyboard flags bit 4).
  virtual bool ScrollLock() = 0;
};

}  // namespace vel::platform
