// RealClock on Windows: the tick count for the monotonic time, the local
// time of the system, and Sleep.

#include <windows.h>

#include "platform/RealClock.h"

namespace vel::platform {

std::int64_t RealClock::MonotonicMs() const { return static_cast<std::int64_t>(::GetTickCount64()); }

LocalTime RealClock::Now() const {
  SYSTEMTIME now{};
  ::GetLocalTime(&now);
  LocalTime t;
  t.year = now.wYear;
  t.month = now.wMonth;
  t.day = now.wDay;
  t.day_of_week = now.wDayOfWeek;
  t.hour = now.wHour;
  t.minute = now.wMinute;
  t.second = now.wSecond;
  t.millisecond = now.wMilliseconds;
  return t;
}

void RealClock::SleepMs(std::int64_t ms) {
  if (ms > 0) ::Sleep(static_cast<DWORD>(ms));
}

}  // namespace vel::platform
