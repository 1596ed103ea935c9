#pragma once
// Waiting on the host: one poll() on the SysOp's keyboard, the caller's
// connection and the termination signals, until input, the time limit, or an
// ESC's deadline. Nothing wakes the process while nothing is due.

#include <cstdint>
#include <optional>

#include "platform/Keyboard.h"
#include "platform/Waiter.h"

namespace vel::platform {

class Clock;

// A keyboard that can be waited on.
class WaitableKeyboard : public Keyboard {
 public:
  // Takes what has arrived, without waiting.
  virtual void Poll() = 0;
  // Readable when keys arrive, or -1.
  virtual int WaitHandle() const = 0;
  // The time by which Poll must run again even if nothing arrives.
  virtual std::optional<std::int64_t> deadline_ms() const = 0;
};

class RealWaiter final : public Waiter {
 public:
  RealWaiter(const Clock& clock, WaitableKeyboard& keyboard) : clock_(clock), keyboard_(keyboard) {}

  // Returns when a whole key waits, the connection has input or a hang-up, a
  // termination signal arrives (once per signal), or max_ms have passed.
  void WaitForInput(std::int64_t max_ms) override;
  void WatchConnection(int handle) override { connection_ = handle; }

 private:
  const Clock& clock_;
  WaitableKeyboard& keyboard_;
  int connection_ = -1;
};

}  // namespace vel::platform
