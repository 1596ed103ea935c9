#pragma once
// Waiting on Windows: one WaitForMultipleObjects over the termination's
// event, every watched source's handle (the caller's socket event, a
// console's pipe event) and the keyboard's event, until a key, input on a
// source, the termination, or the time limit. The shape of the POSIX
// RealWaiter: sources send what they gathered before the process blocks, a
// signalled source is asked whether it brought input, a quiet one is told.

#include <cstdint>
#include <vector>

#include "platform/Keyboard.h"
#include "platform/Screen.h"
#include "platform/Termination.h"
#include "platform/Waiter.h"
#include "platform/WatchedSources.h"

namespace vel::platform::win32 {

// A keyboard whose arrivals set a waitable event.
class EventKeyboard : public Keyboard {
 public:
  // A handle (Win32WaitHandle.h) signalled while keys wait, or -1.
  virtual int WaitHandle() const = 0;
};

class Win32Waiter final : public Waiter {
 public:
  // The screen is shown before each wait.
  Win32Waiter(EventKeyboard& keyboard, const Termination& termination, Screen& screen)
      : keyboard_(keyboard), termination_(termination), screen_(screen) {}

  void WaitForInput(std::int64_t max_ms) override;
  void Watch(WaitSource& source) override;
  void Unwatch(WaitSource& source) override;

  // The process is about to block outside a wait (a sleep, a child
  // program): the sources send what they gathered and know that input may
  // come unseen.
  void BeforeBlocking();

 private:
  EventKeyboard& keyboard_;
  const Termination& termination_;
  Screen& screen_;
  WatchedSources sources_;
};

}  // namespace vel::platform::win32
