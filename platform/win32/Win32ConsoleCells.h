#pragma once
// The door's screen and keyboard in the Windows console's own terms: a cell
// of the 80 x 25 grid as a console cell (character and attribute), and a
// console key press as the bytes of the BIOS key word.

#include <cstdint>
#include <vector>

#include "platform/Screen.h"

namespace vel::platform::win32 {

// A console cell: CHAR_INFO's character and attributes.
struct ConsoleCell {
  wchar_t glyph;
  std::uint16_t attributes;
  bool operator==(const ConsoleCell&) const = default;
};

// The code page 437 glyph as its Unicode character, and the PC attribute
// as the console's (the bits are the same: blue, green, red, intensity, and
// again for the background). The console cannot blink: in blink mode bit 7
// is the blink and the background stays dark, as the PC shows it.
ConsoleCell ConsoleCellOf(Cell cell, bool blink_mode);

// A key press as KEY_EVENT_RECORD gives it.
struct ConsoleKey {
  std::uint16_t virtual_key;
  std::uint16_t scan_code;
  wchar_t character;
  std::uint32_t control_state;
};

// The BIOS key word's bytes: a character as its code page 437 byte, any
// other key 0 and its PC scan code (ALT, CTRL and SHIFT forms of the
// function keys, ALT-letters, CTRL with the cursor keys as a PC keyboard
// gives them); nothing for a key that makes none.
std::vector<std::uint8_t> BiosKeyOf(const ConsoleKey& key);

}  // namespace vel::platform::win32
