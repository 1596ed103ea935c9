// The door's screen and keys in the Windows console's terms: a grid cell as
// the console cell WriteConsoleOutputW draws, a console key event as the
// BIOS key word's bytes.

#include <windows.h>
#include <gtest/gtest.h>

#include <vector>

#include "platform/win32/Win32ConsoleCells.h"

namespace vel::platform::win32 {
namespace {

// Checks chosen cells against Windows' named colour bits first, then sweeps the attribute byte, so
// a swapped colour bit shows up in both.
TEST(Win32ConsoleCells, ACellIsItsGlyphAndThePcAttribute) {
  struct Case {
    const char* what;
    Cell cell;
    bool blink_mode;
    ConsoleCell want;
  };
  // The attribute's low four bits are the foreground and the high four the background: 0x1E is
  // background 1 (blue) with foreground 0xE (red, green and intensity, which is yellow). In blink
  // mode the top bit no longer brightens the background, so 0xF0 becomes 0x70.
  const Case cases[] = {
      {"blank", {' ', 0x07}, false, {L' ', FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE}},
      {"letter in bright yellow on blue",
       {'A', 0x1E},
       false,
       {L'A', FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_INTENSITY | BACKGROUND_BLUE}},
      {"smiley (1)", {1, 0x0F}, false, {L'\u263A', 0x0F}},
      {"double frame corner",
       {0xC9, 0x4F},
       false,
       {L'\u2554',
        FOREGROUND_RED | FOREGROUND_GREEN | FOREGROUND_BLUE | FOREGROUND_INTENSITY | BACKGROUND_RED}},
      {"full block", {0xDB, 0x02}, false, {L'\u2588', FOREGROUND_GREEN}},
      {"half shade", {0xB1, 0x70}, false, {L'\u2592', BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE}},
      {"house (127)", {0x7F, 0x07}, false, {L'\u2302', 0x07}},
      {"0 is a blank", {0, 0x07}, false, {L' ', 0x07}},
      {"255 is a blank", {0xFF, 0x07}, false, {L' ', 0x07}},
      {"bright white background",
       {'x', 0xF0},
       false,
       {L'x', BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE | BACKGROUND_INTENSITY}},
      {"bright background in blink mode stays dark",
       {'x', 0xF0},
       true,
       {L'x', BACKGROUND_RED | BACKGROUND_GREEN | BACKGROUND_BLUE}},
      {"dark grey on bright red",
       {'x', 0xC8},
       false,
       {L'x', FOREGROUND_INTENSITY | BACKGROUND_RED | BACKGROUND_INTENSITY}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const ConsoleCell got = ConsoleCellOf(c.cell, c.blink_mode);
    // Compared as ints so that a failure prints the code points as numbers.
    EXPECT_EQ(static_cast<int>(got.glyph), static_cast<int>(c.want.glyph));
    EXPECT_EQ(got.attributes, c.want.attributes);
  }
  // With blink mode off the attribute must pass through unchanged, as the console's colour bits
  // sit where the PC's do. The counter is an int because an 8-bit one would wrap at 255 and never
  // end the loop.
  for (int attr = 0; attr < 256; ++attr) {
    SCOPED_TRACE(attr);
    EXPECT_EQ(ConsoleCellOf({'x', static_cast<std::uint8_t>(attr)}, false).attributes, attr)
        << "every one of the 16 colours on every background";
  }
}

TEST(Win32ConsoleCells, AKeyEventIsTheBiosKeyWord) {
  constexpr DWORD kLeftAlt = LEFT_ALT_PRESSED;
  constexpr DWORD kRightAlt = RIGHT_ALT_PRESSED;
  constexpr DWORD kCtrl = LEFT_CTRL_PRESSED;
  constexpr DWORD kShift = SHIFT_PRESSED;
  struct Case {
    const char* what;
    // Filled in the order virtual key, scan code, character, control key state.
    ConsoleKey key;
    // One byte for a character, a 0 followed by a code for an extended key, and nothing for an
    // event that types nothing.
    std::vector<std::uint8_t> want;
  };
  // Many extended codes are the scan code itself: ALT-H has scan code 0x23 and gives 35. Others
  // are shifted: F1 is 59, Shift-F1 59 + 25 = 84, Ctrl-F2 60 + 35 = 95, ALT-F2 60 + 45 = 105, and
  // ALT-1 is 2 + 118 = 120. F11, F12 and the Ctrl cursor keys follow none of these offsets. Ctrl
  // together with right ALT must yield the character, though right ALT alone makes an extended
  // key. A character outside the code page gives no bytes, not a substitute.
  const Case cases[] = {
      {"a", {'A', 0x1E, L'a', 0}, {'a'}},
      {"shifted A", {'A', 0x1E, L'A', kShift}, {'A'}},
      {"Enter", {VK_RETURN, 0x1C, L'\r', 0}, {13}},
      {"Esc", {VK_ESCAPE, 0x01, 0x1B, 0}, {27}},
      {"Backspace", {VK_BACK, 0x0E, L'\b', 0}, {8}},
      {"Tab", {VK_TAB, 0x0F, L'\t', 0}, {9}},
      {"Shift-Tab", {VK_TAB, 0x0F, L'\t', kShift}, {0, 15}},
      {"Ctrl-Y", {'Y', 0x15, 0x19, kCtrl}, {25}},
      {"ALT-H", {'H', 0x23, L'h', kLeftAlt}, {0, 35}},
      {"right ALT-C", {'C', 0x2E, L'c', kRightAlt}, {0, 46}},
      {"ALT-1", {'1', 0x02, L'1', kLeftAlt}, {0, 120}},
      {"ALT-0", {'0', 0x0B, L'0', kLeftAlt}, {0, 129}},
      {"AltGr gives its character", {'Q', 0x10, L'@', kCtrl | kRightAlt}, {'@'}},
      {"F1", {VK_F1, 0x3B, 0, 0}, {0, 59}},
      {"F10", {VK_F10, 0x44, 0, 0}, {0, 68}},
      {"Shift-F1", {VK_F1, 0x3B, 0, kShift}, {0, 84}},
      {"Ctrl-F2", {VK_F2, 0x3C, 0, kCtrl}, {0, 95}},
      {"ALT-F2", {VK_F2, 0x3C, 0, kLeftAlt}, {0, 105}},
      {"ALT-F10", {VK_F10, 0x44, 0, kLeftAlt}, {0, 113}},
      {"F11", {VK_F11, 0x57, 0, 0}, {0, 133}},
      {"F12", {VK_F12, 0x58, 0, 0}, {0, 134}},
      {"ALT-F12", {VK_F12, 0x58, 0, kLeftAlt}, {0, 140}},
      {"Up", {VK_UP, 0x48, 0, ENHANCED_KEY}, {0, 72}},
      {"Down", {VK_DOWN, 0x50, 0, ENHANCED_KEY}, {0, 80}},
      {"PgUp", {VK_PRIOR, 0x49, 0, ENHANCED_KEY}, {0, 73}},
      {"Home on the keypad", {VK_HOME, 0x47, 0, 0}, {0, 71}},
      {"Delete", {VK_DELETE, 0x53, 0, ENHANCED_KEY}, {0, 83}},
      {"Insert", {VK_INSERT, 0x52, 0, ENHANCED_KEY}, {0, 82}},
      {"Ctrl-Left", {VK_LEFT, 0x4B, 0, kCtrl | ENHANCED_KEY}, {0, 115}},
      {"Ctrl-Right", {VK_RIGHT, 0x4D, 0, kCtrl | ENHANCED_KEY}, {0, 116}},
      {"Ctrl-End", {VK_END, 0x4F, 0, kCtrl}, {0, 117}},
      {"Ctrl-PgDn", {VK_NEXT, 0x51, 0, kCtrl}, {0, 118}},
      {"Ctrl-Home", {VK_HOME, 0x47, 0, kCtrl}, {0, 119}},
      {"Ctrl-PgUp", {VK_PRIOR, 0x49, 0, kCtrl}, {0, 132}},
      {"e acute in code page 437", {'E', 0x12, L'\u00E9', 0}, {0x82}},
      {"a character the code page lacks", {'E', 0x12, L'\u20AC', 0}, {}},
      {"Shift alone", {VK_SHIFT, 0x2A, 0, kShift}, {}},
      {"ALT alone", {VK_MENU, 0x38, 0, kLeftAlt}, {}},
      {"Scroll Lock", {VK_SCROLL, 0x46, 0, SCROLLLOCK_ON}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // The whole vector is compared, so a stray extra byte fails as much as a wrong one.
    EXPECT_EQ(BiosKeyOf(c.key), c.want);
  }
}

}  // namespace
}  // namespace vel::platform::win32
