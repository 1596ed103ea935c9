/*
 * Translates between the door's PC terms and the console's: a screen cell into a glyph with
 * attributes, and a key press into BIOS bytes. The key translation is a chain of tests where the
 * first match wins, so the special forms (function keys, ALT, CTRL with a cursor key) come before
 * the plain character, and the bare scan code comes last.
 */
#include "platform/win32/Win32ConsoleCells.h"

#include <windows.h>

#include "platform/terminal/Cp437.h"

namespace vel::platform::win32 {

ConsoleCell ConsoleCellOf(Cell cell, bool blink_mode) {
  const std::uint8_t attr = blink_mode ? static_cast<std::uint8_t>(cell.attr & 0x7F) : cell.attr;
  return ConsoleCell{static_cast<wchar_t>(terminal::Cp437Glyph(cell.ch)), attr};
}

namespace {

constexpr DWORD kAlt = LEFT_ALT_PRESSED | RIGHT_ALT_PRESSED;
constexpr DWORD kCtrl = LEFT_CTRL_PRESSED | RIGHT_CTRL_PRESSED;

// The PC scan code a BIOS gives for a function key with its shift state.
std::uint8_t FunctionKeyScan(WORD virtual_key, DWORD state) {
  // F11 and F12 have ranges of their own, and ALT wins over CTRL, CTRL over SHIFT: SHIFT-F3 is 84
  // + 2 = 86, ALT-F12 is 139 + 1 = 140.
  const bool f11_or_f12 = virtual_key >= VK_F11;
  const int index = f11_or_f12 ? virtual_key - VK_F11 : virtual_key - VK_F1;
  int base = f11_or_f12 ? 133 : 59;
  if ((state & kAlt) != 0) {
    base = f11_or_f12 ? 139 : 104;
  } else if ((state & kCtrl) != 0) {
    base = f11_or_f12 ? 137 : 94;
  } else if ((state & SHIFT_PRESSED) != 0) {
    base = f11_or_f12 ? 135 : 84;
  }
  return static_cast<std::uint8_t>(base + index);
}

// The BIOS's codes for CTRL with the cursor keys that have one; 0 for the others.
std::uint8_t CtrlCursorScan(WORD virtual_key) {
  switch (virtual_key) {
    case VK_LEFT:
      return 115;
    case VK_RIGHT:
      return 116;
    case VK_END:
      return 117;
    case VK_NEXT:
      return 118;
    case VK_HOME:
      return 119;
    case VK_PRIOR:
      return 132;
    default:
      return 0;
  }
}

bool IsModifierOnly(WORD virtual_key) {
  switch (virtual_key) {
    case VK_SHIFT:
    case VK_CONTROL:
    case VK_MENU:
    case VK_CAPITAL:
    case VK_NUMLOCK:
    case VK_SCROLL:
    case VK_LWIN:
    case VK_RWIN:
      return true;
    default:
      return false;
  }
}

}  // namespace

std::vector<std::uint8_t> BiosKeyOf(const ConsoleKey& key) {
  const WORD vk = key.virtual_key;
  const DWORD state = key.control_state;
  // Left in, a lone SHIFT would reach the scan code fallback at the end and count as a key.
  if (IsModifierOnly(vk)) return {};
  if (vk >= VK_F1 && vk <= VK_F12) return {0, FunctionKeyScan(vk, state)};
  const bool ctrl = (state & kCtrl) != 0;
  const bool alt = (state & kAlt) != 0 && !ctrl;  // AltGr is Ctrl + right Alt
  // ALT-1 to ALT-9 give 120 to 128, and ALT-0 follows as 129.
  if (alt && vk >= '0' && vk <= '9')
    return {0, static_cast<std::uint8_t>(vk == '0' ? 129 : 120 + (vk - '1'))};
  // Ahead of the character, since ALT with a letter carries that too: ALT-A gives 0 and 30, not an
  // a.
  if (alt && key.scan_code != 0) return {0, static_cast<std::uint8_t>(key.scan_code)};
  if (vk == VK_TAB && (state & SHIFT_PRESSED) != 0) return {0, 15};
  if (ctrl && (state & kAlt) == 0) {
    if (const std::uint8_t scan = CtrlCursorScan(vk); scan != 0) return {0, scan};
  }
  const wchar_t ch = key.character;
  if (ch != 0) {
    // Enter, Esc, Backspace, Tab and the CTRL letters are their control codes.
    if (ch < 0x20 || ch == 0x7F) return {static_cast<std::uint8_t>(ch)};
    if (auto byte = terminal::Cp437FromUnicode(static_cast<char32_t>(ch))) return {*byte};
    return {};
  }
  if (key.scan_code != 0) return {0, static_cast<std::uint8_t>(key.scan_code)};
  return {};
}

}  // namespace vel::platform::win32
