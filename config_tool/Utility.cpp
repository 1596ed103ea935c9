/*
 * Implements the screen copying, the pause and the key wait's end check that VelConf's screens
 * share.
 */
#include "config_tool/Utility.h"

#include "common/ConsoleHelpers.h"

namespace vel::config_tool {

// The key wait owns the end check; throwing from it unwinds out of whichever editor or menu is
// waiting.
Utility::Utility(platform::Host& host, std::function<bool()> end_requested)
    : host_(host), keys_(host.keyboard, host.waiter, [end_requested = std::move(end_requested)] {
        if (end_requested()) throw Interrupted();
      }) {}

// Cells are stored row by row from 1-based coordinates: column 1 of row 2 is at index 80.
ScreenCopy CopyScreen(const platform::Screen& screen) {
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

void Utility::Bleep() { vel::Bleep(host_.speaker, host_.clock, config); }

// Without the flush, pending drawing could stay unseen during the sleep.
void Utility::WaitMs(std::int64_t ms) {
  host_.screen.Flush();
  host_.clock.SleepMs(ms);
}

}  // namespace vel::config_tool
