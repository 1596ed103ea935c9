#pragma once
// Giving up the processor while nothing is waiting: blocks until the local
// keyboard or the caller's connection has input, or max_ms have passed.
// The real host blocks in poll(); the test host advances the virtual clock to
// the next scripted event.

#include <cstdint>

namespace vel::platform {

class Waiter {
 public:
  virtual ~Waiter() = default;
  virtual void WaitForInput(std::int64_t max_ms) = 0;
  // A descriptor (or -1) that becomes readable when the caller sends; the
  // connection registers it when it opens and clears it when it closes.
  virtual void WatchConnection(int handle) = 0;
};

}  // namespace vel::platform
