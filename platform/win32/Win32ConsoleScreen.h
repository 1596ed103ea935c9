#pragma once
// The door's 80 x 25 screen on a Windows console once its full screen
// begins: a screen buffer of its own, 80 x 25, made the active one (the
// console's text before comes back when the renderer goes), drawn with
// WriteConsoleOutputW by the rows that changed, with the cursor where the
// screen has it.

#include <array>
#include <memory>

#include "platform/Screen.h"

namespace vel::platform::win32 {

class ConsoleScreenRenderer final : public ScreenRenderer {
 public:
  // Null when standard output is no console.
  static std::unique_ptr<ConsoleScreenRenderer> ForConsole(const Screen& screen);
  ~ConsoleScreenRenderer() override;
  ConsoleScreenRenderer(const ConsoleScreenRenderer&) = delete;
  ConsoleScreenRenderer& operator=(const ConsoleScreenRenderer&) = delete;

  void OnBeginFullScreen() override;
  // The console's own buffer is shown again, as it was.
  void OnEndFullScreen() override;
  void OnRowsChanged(int top, int bottom) override;
  void OnCursorChanged() override { cursor_changed_ = true; }
  void OnBlinkChanged(bool) override { changed_.fill(true); }
  void Flush() override;
  // A child program is shown the console's own buffer while it runs; the
  // door's comes back whole.
  void Lend();
  void TakeBack();

 private:
  ConsoleScreenRenderer(const Screen& screen, void* original) : screen_(screen), original_(original) {}
  const Screen& screen_;
  void* original_;
  void* buffer_ = nullptr;
  std::array<bool, kScreenHeight> changed_{};
  bool cursor_changed_ = false;
};

}  // namespace vel::platform::win32
