/*
 * Gives the screens their key reading, pauses and screen copies, with each wait for a key able to
 * end the run through an exception.
 */
#include "config_tool/Utility.h"

#include "common/ConsoleHelpers.h"

namespace vel::config_tool {

// Code that polls here while waiting is stopped by the throw, with no check of its own.
bool InterruptibleKeyboard::KeyPressed() {
  if (termination_requested_()) throw Interrupted();
  return keys_.KeyPressed();
}

ScreenCopy CopyScreen(const platform::Screen& screen) {
  // Cells lie row by row: (1, 1) is index 0 and (1, 2) is index kScreenWidth.
  ScreenCopy copy{};
  for (int y = 1; y <= platform::kScreenHeight; ++y) {
    for (int x = 1; x <= platform::kScreenWidth; ++x)
      copy[(y - 1) * platform::kScreenWidth + (x - 1)] = screen.At(x, y);
  }
  return copy;
}

void RestoreScreen(platform::Screen& screen, const ScreenCopy& copy) {
  for (int y = 1; y <= platform::kScreenHeight; ++y) {
    for (int x = 1; x <= platform::kScreenWidth; ++x)
      screen.Put(x, y, copy[(y - 1) * platform::kScreenWidth + (x - 1)]);
  }
}

Key Utility::ReadKey() {
  // A zero code announces an extended key, whose scan code is the next read: 0 then 72 becomes
  // Key{true, 72}.
  const std::uint8_t code = ReadLocalKey(keys_, host_.waiter);
  if (code != 0) return Key{false, code};
  return Key{true, ReadLocalKey(keys_, host_.waiter)};
}

void Utility::Bleep() { vel::Bleep(host_.speaker, host_.clock, config); }

void Utility::WaitMs(std::int64_t ms) {
  // Without the flush, pending drawing could stay unseen during the pause.
  host_.screen.Flush();
  host_.clock.SleepMs(ms);
}

}  // namespace vel::config_tool
