#pragma once
// What a wait on the caller's line alone needs besides the line: no keys
// and no end request.

#include <cstdint>

#include "platform/Termination.h"
#include "platform/win32/Win32Waiter.h"

namespace vel::platform::win32 {

class NoKeys final : public EventKeyboard {
 public:
  bool KeyPressed() override { return false; }
  std::uint8_t ReadKey() override { return 0; }
  bool ScrollLock() override { return false; }
  int WaitHandle() const override { return -1; }
};

class NoEnd final : public Termination {
 public:
  bool Requested() const override { return false; }
};

}  // namespace vel::platform::win32
