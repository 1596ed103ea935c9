/*
 * Feeds the door's code page 437 bytes, turned into UTF-8, to a libvterm terminal and reads its
 * cells back as PC characters and attributes. Coordinates are 1-based outside and become 0-based
 * only at the libvterm calls. ScreenShows draws a fresh terminal from the whole of the received
 * bytes, ReadUntilOnScreen repeats that while reading, and ExpectSameScreens compares a terminal
 * that the test has already fed.
 */
#include "tests/support/CallerTerminal.h"

#include <gtest/gtest.h>
#include <vterm.h>

#include <array>
#include <span>
#include <utility>

#include "platform/comm/Utf8Codec.h"
#include "platform/terminal/Cp437.h"

namespace vel::door::testing {
namespace {

// ANSI colour index (red = 1, blue = 4) to PC colour (red = 4, blue = 1).
constexpr std::array<int, 8> kPcColourOf = {0, 4, 2, 6, 1, 5, 3, 7};

// Bit 3, the bright bit, is the same in both orders, so only the low three bits are mapped: ANSI 9
// (bright red) gives 4 + 8 = 12.
int PcColour(int index) { return kPcColourOf[index & 7] + (index & 8); }

VTermScreenCell CellAt(VTermScreen* screen, int x, int y) {
  // VTermPos takes the row first: x 1, y 25 becomes {24, 0}.
  VTermScreenCell cell{};
  vterm_screen_get_cell(screen, VTermPos{y - 1, x - 1}, &cell);
  return cell;
}

VTermPos CursorOf(VTerm* vt) {
  VTermPos pos{};
  vterm_state_get_cursorpos(vterm_obtain_state(vt), &pos);
  return pos;
}

}  // namespace

void CallerTerminal::Free::operator()(VTerm* vt) const { vterm_free(vt); }

CallerTerminal::CallerTerminal() : vt_(vterm_new(platform::kScreenHeight, platform::kScreenWidth)) {
  vterm_set_utf8(vt_.get(), 1);
  // Bold text in one of the eight base colours comes back as its bright index, which PcColour
  // needs to set the PC intensity bit.
  vterm_state_set_bold_highbright(vterm_obtain_state(vt_.get()), 1);
  // The screen belongs to the VTerm and is freed with it, so only vt_ owns anything.
  screen_ = vterm_obtain_screen(vt_.get());
  vterm_screen_reset(screen_, 1);
}

void CallerTerminal::Receive(std::string_view cp437) {
  std::string utf8;
  platform::comm::Utf8Codec().Encode(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(cp437.data()), cp437.size()), utf8);
  vterm_input_write(vt_.get(), utf8.data(), utf8.size());
}

char32_t CallerTerminal::Char(int x, int y) const {
  const VTermScreenCell cell = CellAt(screen_, x, y);
  return cell.chars[0] == 0 ? U' ' : cell.chars[0];
}

std::string CallerTerminal::RowText(int y) const {
  std::string utf8;
  for (int x = 1; x <= platform::kScreenWidth; ++x) platform::terminal::AppendUtf8(utf8, Char(x, y));
  std::string cp437;
  platform::comm::Utf8Codec().Decode(
      std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()), cp437);
  return cp437;
}

std::uint8_t CallerTerminal::Attribute(int x, int y) const {
  const VTermScreenCell cell = CellAt(screen_, x, y);
  // Colours that are not indexed, such as the terminal's defaults, stay grey on black (7).
  int fg = 7;
  int bg = 0;
  if (VTERM_COLOR_IS_INDEXED(&cell.fg)) fg = PcColour(cell.fg.indexed.idx);
  if (VTERM_COLOR_IS_INDEXED(&cell.bg)) bg = PcColour(cell.bg.indexed.idx);
  // libvterm reports reverse as a flag beside unswapped colours, so the swap comes before the byte
  // is put together: blue on grey reversed is 1 * 16 + 7 = 23.
  if (cell.attrs.reverse) std::swap(fg, bg);
  return static_cast<std::uint8_t>(bg * 16 + fg + (cell.attrs.blink ? 128 : 0));
}

int CallerTerminal::CursorX() const { return CursorOf(vt_.get()).col + 1; }

int CallerTerminal::CursorY() const { return CursorOf(vt_.get()).row + 1; }

bool ScreenShows(std::string_view received, std::string_view text, int rows) {
  CallerTerminal screen;
  // Telnet commands are taken out first, or the terminal would draw them as characters.
  screen.Receive(platform::testing::WithoutTelnet(received));
  for (int y = 1; y <= rows; ++y) {
    if (screen.RowText(y).find(text) != std::string::npos) return true;
  }
  return false;
}

bool ReadUntilOnScreen(platform::testing::TcpCaller& caller, const std::string& text) {
  return caller.ReadUntilReceived([&](const std::string& received) { return ScreenShows(received, text); });
}

void ExpectSameScreens(const platform::Screen& local, const CallerTerminal& caller, int rows) {
  for (int y = 1; y <= rows; ++y) {
    for (int x = 1; x <= platform::kScreenWidth; ++x) {
      const platform::Cell cell = local.At(x, y);
      SCOPED_TRACE("column " + std::to_string(x) + ", line " + std::to_string(y));
      // A mismatch returns from here at once, so the cursor is compared only when all the cells
      // agree.
      ASSERT_EQ(caller.Char(x, y), platform::terminal::Cp437Glyph(cell.ch));
      if (cell.ch != ' ') {
        ASSERT_EQ(caller.Attribute(x, y), cell.attr);
      }
    }
  }
  EXPECT_EQ(caller.CursorX(), local.cursor_x());
  EXPECT_EQ(caller.CursorY(), local.cursor_y());
}

}  // namespace vel::door::testing
