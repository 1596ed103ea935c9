#include "platform/RealClock.h"

#include <time.h>

#include <chrono>
#include <thread>

namespace vel::platform {

std::int64_t RealClock::MonotonicMs() const {
  using namespace std::chrono;
  return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

LocalTime RealClock::Now() const {
  using namespace std::chrono;
  const auto now = system_clock::now();
  const std::time_t seconds = system_clock::to_time_t(now);
  const auto ms = duration_cast<milliseconds>(now.time_since_epoch()).count() % 1000;
  const std::lock_guard lock(last_mutex_);
  if (last_.since_epoch != seconds) {
    std::tm tm{};
    ::localtime_r(&seconds, &tm);
    LocalTime& t = last_.fields;
    t.year = tm.tm_year + 1900;
    t.month = tm.tm_mon + 1;
    t.day = tm.tm_mday;
    t.day_of_week = tm.tm_wday;
    t.hour = tm.tm_hour;
    t.minute = tm.tm_min;
    t.second = tm.tm_sec;
    last_.since_epoch = seconds;
  }
  LocalTime t = last_.fields;
  t.millisecond = static_cast<int>(ms < 0 ? ms + 1000 : ms);
  return t;
}

void RealClock::SleepMs(std::int64_t ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

}  // namespace vel::platform
