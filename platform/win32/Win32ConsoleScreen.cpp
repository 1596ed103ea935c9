/*
 * Draws the door's screen into a console buffer of its own and switches the console between that
 * buffer and the one it had before. Change notices only mark rows and the cursor; the drawing
 * waits for Flush, which reads the cells from the screen at that time. A null buffer_ means that
 * no full screen has been set up, and then Flush, Lend and TakeBack do nothing.
 */
#include "platform/win32/Win32ConsoleScreen.h"

#include <windows.h>

#include "platform/win32/Win32ConsoleCells.h"

namespace vel::platform::win32 {

std::unique_ptr<ConsoleScreenRenderer> ConsoleScreenRenderer::ForConsole(const Screen& screen) {
  HANDLE output = ::GetStdHandle(STD_OUTPUT_HANDLE);
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (output == nullptr || output == INVALID_HANDLE_VALUE || !::GetConsoleScreenBufferInfo(output, &info)) {
    return nullptr;
  }
  return std::unique_ptr<ConsoleScreenRenderer>(new ConsoleScreenRenderer(screen, output));
}

ConsoleScreenRenderer::~ConsoleScreenRenderer() { OnEndFullScreen(); }

void ConsoleScreenRenderer::OnEndFullScreen() {
  // Makes a second call harmless: the destructor comes here even after an explicit end.
  if (buffer_ == nullptr) return;
  ::SetConsoleActiveScreenBuffer(original_);
  ::CloseHandle(buffer_);
  buffer_ = nullptr;
}

void ConsoleScreenRenderer::OnBeginFullScreen() {
  if (buffer_ != nullptr) {
    changed_.fill(true);
    return;
  }
  HANDLE buffer =
      ::CreateConsoleScreenBuffer(GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr,
                                  CONSOLE_TEXTMODE_BUFFER, nullptr);
  // On failure buffer_ stays null and the console's own buffer stays in view.
  if (buffer == INVALID_HANDLE_VALUE) return;
  // The window may not be larger than the buffer: it shrinks to 80 x 25
  // first, then the buffer takes that size.
  const SMALL_RECT grid{0, 0, kScreenWidth - 1, kScreenHeight - 1};
  CONSOLE_SCREEN_BUFFER_INFO info{};
  if (::GetConsoleScreenBufferInfo(buffer, &info)) {
    // Right minus Left is the width less one, as grid.Right is: a window of 120 x 30 gives
    // min(119, 79) = 79 and min(29, 24) = 24.
    SMALL_RECT smaller{
        0, 0, static_cast<SHORT>(std::min<int>(info.srWindow.Right - info.srWindow.Left, grid.Right)),
        static_cast<SHORT>(std::min<int>(info.srWindow.Bottom - info.srWindow.Top, grid.Bottom))};
    ::SetConsoleWindowInfo(buffer, TRUE, &smaller);
  }
  ::SetConsoleScreenBufferSize(buffer, COORD{kScreenWidth, kScreenHeight});
  ::SetConsoleWindowInfo(buffer, TRUE, &grid);
  if (!::SetConsoleActiveScreenBuffer(buffer)) {
    ::CloseHandle(buffer);
    return;
  }
  buffer_ = buffer;
  changed_.fill(true);
  cursor_changed_ = true;
}

void ConsoleScreenRenderer::Lend() {
  if (buffer_ != nullptr) ::SetConsoleActiveScreenBuffer(original_);
}

void ConsoleScreenRenderer::TakeBack() {
  if (buffer_ == nullptr || !::SetConsoleActiveScreenBuffer(buffer_)) return;
  changed_.fill(true);
  cursor_changed_ = true;
  Flush();
}

void ConsoleScreenRenderer::OnRowsChanged(int top, int bottom) {
  // Rows count from 1 and bottom is included; 0 to 30 is cut to 1 to 25, the indexes 0 to 24.
  for (int y = std::max(top, 1); y <= std::min(bottom, kScreenHeight); ++y) changed_[y - 1] = true;
}

void ConsoleScreenRenderer::Flush() {
  if (buffer_ == nullptr) return;
  const bool blink_mode = screen_.blink();
  // Each run of changed rows in one call.
  for (int top = 0; top < kScreenHeight;) {
    if (!changed_[top]) {
      ++top;
      continue;
    }
    // With rows 2, 3, 4 and 9 changed there are two writes, one of three rows and one of a single
    // row.
    int bottom = top;
    while (bottom + 1 < kScreenHeight && changed_[bottom + 1]) ++bottom;
    std::array<CHAR_INFO, kScreenWidth * kScreenHeight> cells{};
    const int rows = bottom - top + 1;
    for (int y = 0; y < rows; ++y) {
      for (int x = 0; x < kScreenWidth; ++x) {
        // The screen counts columns and rows from 1, the cell array from 0.
        const ConsoleCell cell = ConsoleCellOf(screen_.At(x + 1, top + y + 1), blink_mode);
        CHAR_INFO& out = cells[y * kScreenWidth + x];
        out.Char.UnicodeChar = cell.glyph;
        out.Attributes = cell.attributes;
      }
    }
    SMALL_RECT region{0, static_cast<SHORT>(top), kScreenWidth - 1, static_cast<SHORT>(bottom)};
    ::WriteConsoleOutputW(buffer_, cells.data(), COORD{kScreenWidth, static_cast<SHORT>(rows)}, COORD{0, 0},
                          &region);
    for (int y = top; y <= bottom; ++y) changed_[y] = false;
    top = bottom + 1;
  }
  if (cursor_changed_) {
    // The first value is the cursor's height as a percentage of the cell.
    CONSOLE_CURSOR_INFO cursor{25, screen_.cursor_visible() ? TRUE : FALSE};
    ::SetConsoleCursorInfo(buffer_, &cursor);
    ::SetConsoleCursorPosition(buffer_, COORD{static_cast<SHORT>(screen_.cursor_x() - 1),
                                              static_cast<SHORT>(screen_.cursor_y() - 1)});
    cursor_changed_ = false;
  }
}

}  // namespace vel::platform::win32
