#include "platform/Clock.h"

namespace vel::platform {

DosTime Clock::DosTimeOfDay() const {
  // The BIOS counts timer ticks (1193180 / 65536 Hz) since midnight and wraps
  // at 1800B0h ticks a day; DOS turns the count back into a time of day on
  // that scale, so the hundredths move only when a tick passes while whole
  // hours still read as whole hours.
  constexpr std::int64_t kTicksPerDay = 0x1800B0;
  constexpr std::int64_t kMsPerDay = 86'400'000;
  LocalTime now = Now();
  std::int64_t ms_since_midnight =
      ((static_cast<std::int64_t>(now.hour) * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond;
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
