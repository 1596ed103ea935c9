#pragma once
// The time line of a scenario's script. The SysOp's keys and the caller's
// bytes are scheduled on one shared cursor, so a script reads in the order
// things happen: keys, a pause, the caller's answer, a carrier drop. The
// cursor never lies behind the clock: what is scripted during a run happens
// from that moment on.

#include <cstdint>
#include <optional>

#include "platform/Clock.h"

namespace vel::platform::testing {

class ScriptTimeline {
 public:
  explicit ScriptTimeline(const Clock& clock) : clock_(clock) {}

  // When an event scripted now takes place.
  std::int64_t Cursor() const;
  // Notes an event at the cursor and returns its time.
  std::int64_t Schedule();
  void Pause(std::int64_t ms);
  // The latest time the script covers (an event or the end of a pause).
  std::int64_t last_event_ms() const { return last_event_ms_; }
  const Clock& clock() const { return clock_; }

 private:
  const Clock& clock_;
  std::int64_t cursor_ms_ = 0;
  std::int64_t last_event_ms_ = 0;
};

// Something the test waiter watches: a scripted input that becomes due at set times.
class ScriptSource {
 public:
  virtual ~ScriptSource() = default;
  // Input is due and not yet taken.
  virtual bool InputWaiting() const = 0;
  // The earliest scripted event after now, if any remains.
  virtual std::optional<std::int64_t> NextEventAfter(std::int64_t now_ms) const = 0;
  // Grows whenever the program takes input, so the waiter can tell a program
  // that works through its input from one that spins.
  virtual std::uint64_t consumed() const = 0;
};

}  // namespace vel::platform::testing
