#pragma once
// Time as the programs see it: a monotonic millisecond count for delays and
// timeouts, and the local wall clock for stamps, page hours and text codes.

#include <cstdint>

namespace vel::platform {

struct LocalTime {
  int year = 1980;
  int month = 1;        // 1..12
  int day = 1;          // 1..31
  int day_of_week = 2;  // 0 = Sunday
  int hour = 0;
  int minute = 0;
  int second = 0;
  int millisecond = 0;
};

// The DOS time-of-day reading: hundredths advance in whole PC clock ticks
// (about 18.2 per second), so consecutive readings step by 5 or 6.
struct DosTime {
  int hour = 0;
  int minute = 0;
  int second = 0;
  int hundredths = 0;
};

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t MonotonicMs() const = 0;
  virtual LocalTime Now() const = 0;
  // Blocks (real) or advances time at once (virtual).
  virtual void SleepMs(std::int64_t ms) = 0;

  DosTime DosTimeOfDay() const;
  // How long from now until the DOS time-of-day reading has changed
  // `changes` times (it changes with every PC clock tick); 0 for none.
  std::int64_t MsUntilDosTickChanges(int changes) const;
};

}  // namespace vel::platform
