// The local ANSI interpreter, which shows the caller's and the display
// files' ANSI text on the SysOp's screen. Input: a window (4 bytes), the
// cursor in it (2 bytes), a flag byte (bell, bold, blink), the saved cursor
// (2 bytes), a cut length, then the text, handed over in pieces of that
// length. The cursor must stay inside the window, and nothing outside the
// window may change.

#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "doorio/LocalAnsiInterpreter.h"

using vel::platform::Screen;

namespace {

constexpr std::size_t kHeaderSize = 10;

bool InWindow(const Screen& screen, int x, int y) {
  return x >= screen.window_left() && x <= screen.window_right() && y >= screen.window_top() &&
         y <= screen.window_bottom();
}

bool OutsideUnchanged(const Screen& screen, const Screen& before) {
  for (int y = 1; y <= vel::platform::kScreenHeight; ++y) {
    for (int x = 1; x <= vel::platform::kScreenWidth; ++x) {
      if (!InWindow(screen, x, y) && screen.At(x, y) != before.At(x, y)) return false;
    }
  }
  return true;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < kHeaderSize) return 0;
  Screen screen;
  const int x1 = 1 + data[0] % vel::platform::kScreenWidth;
  const int y1 = 1 + data[1] % vel::platform::kScreenHeight;
  const int x2 = x1 + data[2] % (vel::platform::kScreenWidth - x1 + 1);
  const int y2 = y1 + data[3] % (vel::platform::kScreenHeight - y1 + 1);
  screen.Window(x1, y1, x2, y2);
  screen.GotoXY(1 + data[4] % (x2 - x1 + 1), 1 + data[5] % (y2 - y1 + 1));
  vel::doorio::DoorIoState state;
  state.localBell = (data[6] & 1) != 0;
  state.boldOn = (data[6] & 2) != 0;
  state.blinkOn = (data[6] & 4) != 0;
  screen.SetTextAttr(data[6]);
  state.savedX = data[7];
  state.savedY = data[8];
  const std::size_t step = data[9] == 0 ? SIZE_MAX : data[9];

  const Screen before = screen;
  const std::string_view text(reinterpret_cast<const char*>(data + kHeaderSize), size - kHeaderSize);
  for (std::size_t at = 0; at < text.size(); at += step) {
    vel::doorio::InterpretAnsi(screen, text.substr(at, step), state);
    if (!InWindow(screen, screen.cursor_x(), screen.cursor_y())) std::abort();
    if (step == SIZE_MAX) break;
  }
  if (!OutsideUnchanged(screen, before)) std::abort();
  return 0;
}
