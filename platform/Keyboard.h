#pragma once
// The local (SysOp's) keyboard as the BIOS delivers it: ASCII codes, or 0
// followed by the PC scan code for extended keys; and the key as a value that
// says who pressed it (KeyEvent), for the programs that serve both sides.

#include <cstdint>
#include <optional>

namespace vel::platform {

// PC scan codes of the extended keys, the one table of them: the terminal's
// key decoder produces these, the second bindings stand in for some, and the
// programs compare against them.
namespace scan {
inline constexpr std::uint8_t kCtrl2 = 3;  // Ctrl-@ / Ctrl-Space
inline constexpr std::uint8_t kAltBackspace = 14;
inline constexpr std::uint8_t kShiftTab = 15;
inline constexpr std::uint8_t kAltEnter = 28;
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
inline constexpr std::uint8_t kShiftF1 = 84;  // Shift-F1..Shift-F10 = 84..93
inline constexpr std::uint8_t kCtrlF1 = 94;   // Ctrl-F1..Ctrl-F10 = 94..103
inline constexpr std::uint8_t kAltF1 = 104;   // ALT-F1..ALT-F10 = 104..113
inline constexpr std::uint8_t kAltF2 = 105;   // the split-screen chat
inline constexpr std::uint8_t kAltF3 = 106;   // the vertical chat
inline constexpr std::uint8_t kAlt1 = 120;    // ALT-1..ALT-9, ALT-0 = 120..129
inline constexpr std::uint8_t kAltMinus = 130;
inline constexpr std::uint8_t kAltEquals = 131;
inline constexpr std::uint8_t kF11 = 133;  // F11, F12; shifted 135/136, ctrl 137/138, alt 139/140
inline constexpr std::uint8_t kF12 = 134;
inline constexpr std::uint8_t kShiftF11 = 135;
inline constexpr std::uint8_t kCtrlF11 = 137;
inline constexpr std::uint8_t kAltF11 = 139;
// ALT + letter: the scan code of the letter's key, 'A'..'Z' (either case);
// 0 for others. A constant, so that a switch can name its keys.
constexpr std::uint8_t AltLetter(char letter) {
  // The letter keys' scan codes follow the rows of the PC keyboard.
  constexpr std::uint8_t kByLetter[26] = {
      30, 48, 46, 32, 18, 33, 34, 35, 23, 36, 37, 38, 50,  // A..M
      49, 24, 25, 16, 19, 31, 20, 22, 47, 17, 45, 21, 44,  // N..Z
  };
  if (letter >= 'a' && letter <= 'z') letter = static_cast<char>(letter - 'a' + 'A');
  if (letter < 'A' || letter > 'Z') return 0;
  return kByLetter[letter - 'A'];
}
}  // namespace scan

// Codes of the plain keys and control characters the programs act on.
namespace key {
inline constexpr std::uint8_t kCtrlA = 1;
inline constexpr std::uint8_t kCtrlF = 6;
inline constexpr std::uint8_t kBell = 7;
inline constexpr std::uint8_t kBackspace = 8;
inline constexpr std::uint8_t kTab = 9;
inline constexpr std::uint8_t kCtrlK = 11;
inline constexpr std::uint8_t kEnter = 13;
inline constexpr std::uint8_t kCtrlR = 18;
inline constexpr std::uint8_t kCtrlS = 19;
inline constexpr std::uint8_t kCtrlT = 20;
inline constexpr std::uint8_t kCtrlV = 22;
inline constexpr std::uint8_t kCtrlX = 24;
inline constexpr std::uint8_t kCtrlY = 25;
inline constexpr std::uint8_t kCtrlZ = 26;
inline constexpr std::uint8_t kEscape = 27;
inline constexpr std::uint8_t kCtrlBackslash = 28;
inline constexpr std::uint8_t kDelete = 127;
}  // namespace key

// Who pressed a key: the SysOp at the local keyboard, or the caller.
enum class KeySide { kLocal, kRemote };

// Where the SysOp typed a key: the door's own terminal (console 0), or the
// attached console of that number (from 1; a number is never given to a
// second console). A program a key asks for runs there and nowhere else.
struct KeySource {
  std::uint64_t console = 0;
  bool own_terminal() const { return console == 0; }
  bool operator==(const KeySource&) const = default;
};

// One key press. extended: code is a scan code (the BIOS's 0 before it is
// not a key of its own here); otherwise code is the character. A caller
// never sends extended keys: every byte from the line is a character.
// source: where a local key was typed (a caller's key has none of its own).
struct KeyEvent {
  KeySide side = KeySide::kLocal;
  bool extended = false;
  std::uint8_t code = 0;
  KeySource source;
  bool operator==(const KeyEvent&) const = default;
  // This plain character; this extended key.
  bool IsChar(std::uint8_t ch) const { return !extended && code == ch; }
  bool IsScan(std::uint8_t scan_code) const { return extended && code == scan_code; }
};

class Keyboard {
 public:
  virtual ~Keyboard() = default;
  // A key code waits (the second byte of an extended key counts as waiting).
  virtual bool KeyPressed() = 0;
  // Takes in what has arrived without waiting, for a loop that does not wait
  // (a keyboard that is waited on is told by the wait what came, and one
  // that looks on every KeyPressed needs nothing here).
  virtual void Poll() {}
  // Next key code; only meaningful when KeyPressed() is true (0 otherwise).
  virtual std::uint8_t ReadKey() = 0;
  // Scroll Lock state (BIOS keyboard flags bit 4).
  virtual bool ScrollLock() = 0;
  // Whether a terminal stands behind the keyboard whose Scroll Lock can
  // change with no key reaching the program (a light, a console's word, a
  // stand-in key the keyboard keeps for itself): a screen that shows it
  // looks again now and then. A keyboard of no terminal (a headless door)
  // has none, and nothing needs to wake up for it.
  virtual bool HasScrollLock() { return true; }
  // The next key as one event, 0 and its scan code read together, with
  // where it was typed; nothing when no key waits (or a 0 comes without a
  // scan code after it). A keyboard of several terminals says which one;
  // any other is the door's own terminal.
  virtual std::optional<KeyEvent> TakeKeyEvent();
};

}  // namespace vel::platform
