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
#include "platform/RealClock.h"
#include "platform/RealWaiter.h"
#include "platform/Screen.h"
#include "platform/Termination.h"
#include "platform/Waiter.h"
#include "platform/WatchedSources.h"

namespace vel::platform::win32 {

// A keyboard whose arrivals set a waitable event; nothing to take in or
// time of its own, so it joins a MergedKeyboard as it is.
class EventKeyboard : public WaitableKeyboard {
 public:
  // A handle (Win32WaitHandle.h) signalled while keys wait, or -1.
  virtual int WaitHandle() const = 0;
  void Poll() final {}
  std::vector<int> WaitHandles() const final;
  std::optional<std::int64_t> deadline_ms() const final { return std::nullopt; }
};

class Win32Waiter final : public Waiter {
 public:
  // The screen is shown before each wait.
  Win32Waiter(WaitableKeyboard& keyboard, const Termination& termination, Screen& screen)
      : keyboard_(keyboard), termination_(termination), screen_(screen) {}

  void WaitForInput(std::int64_t max_ms) override;
  void Watch(WaitSource& source) override;
  void Unwatch(WaitSource& source) override;

  // The process is about to block outside a wait (a sleep, a child
  // program): the sources send what they gathered and know that input may
  // come unseen.
  void BeforeBlocking();

 private:
  WaitableKeyboard& keyboard_;
  RealClock clock_;  // the keyboards' deadlines are on it
  const Termination& termination_;
  Screen& screen_;
  WatchedSources sources_;
};

}  // namespace vel::platform::win32
