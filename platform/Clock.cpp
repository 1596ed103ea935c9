#include "platform/Clock.h"

namespace vel::platform {

namespace {

// The BIOS counts timer ticks (1193180 / 65536 Hz) since midnight and wraps
// at 1800B0h ticks a day; DOS turns the count back into a time of day on
// that scale, so the hundredths move only when a tick passes while whole
// hours still read as whole hours.
constexpr std::int64_t kTicksPerDay = 0x1800B0;
constexpr std::int64_t kMsPerDay = 86'400'000;

std::int64_t MsSinceMidnight(const LocalTime& now) {
  return ((static_cast<std::int64_t>(now.hour) * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond;
}

}  // namespace

std::int64_t Clock::MsUntilDosTickChanges(int changes) const {
  if (changes <= 0) return 0;
  const std::int64_t now_ms = MsSinceMidnight(Now());
  const std::int64_t ticks = now_ms * kTicksPerDay / kMsPerDay;
  // The first millisecond at which the tick count reaches ticks + changes
  // (past midnight the count simply goes on: the reading changes there too).
  const std::int64_t target = ticks + changes;
  const std::int64_t at_ms = (target * kMsPerDay + kTicksPerDay - 1) / kTicksPerDay;
  return at_ms - now_ms;
}

DosTime Clock::DosTimeOfDay() const {
  LocalTime now = Now();
  std::int64_t ms_since_midnight = MsSinceMidnight(now);
  std::int64_t ticks = ms_since_midnight * kTicksPerDay / kMsPerDay;
  std::int64_t hundredths = ticks * (kMsPerDay / 10) / kTicksPerDay;
  DosTime t;
  t.hundredths = static_cast<int>(hundredths % 100);
  std::int64_t seconds = hundredths / 100;
  t.second = static_cast<int>(seconds % 60);
  t.minute = static_cast<int>(seconds / 60 % 60);
  t.hour = static_cast<int>(seconds / 3600);
  return t;
}

}  // namespace vel::platform
