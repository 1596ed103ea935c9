#pragma once
// A clock for tests: time stands still until someone sleeps or advances it,
// and then moves at once. The wall clock starts at a chosen local date and
// time and can be set again without disturbing the monotonic count.

#include <functional>

#include "platform/Clock.h"

namespace vel::platform {

class VirtualClock final : public Clock {
 public:
  // Starts on Monday 1 June 1998 at 12:00:00.000 unless told otherwise.
  VirtualClock();
  explicit VirtualClock(const LocalTime& start);

  std::int64_t MonotonicMs() const override { return monotonic_ms_; }
  LocalTime Now() const override;
  void SleepMs(std::int64_t ms) override { Advance(ms); }

  void Advance(std::int64_t ms);
  // Sets the wall clock; day_of_week is worked out from the date.
  void SetNow(const LocalTime& now);
  // Called after time has moved on; the test host checks its script budget
  // here, so a program that only sleeps cannot run a test forever.
  void set_after_advance(std::function<void()> hook) { after_advance_ = std::move(hook); }

 private:
  std::int64_t monotonic_ms_ = 0;
  // Local wall time in milliseconds since 1 January 1970, calendar only (no zone).
  std::int64_t wall_ms_ = 0;
  std::function<void()> after_advance_;
};

}  // namespace vel::platform
