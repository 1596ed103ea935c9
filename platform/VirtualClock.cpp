/*
 * Keeps a monotonic and a wall counter in milliseconds that move together in Advance, while SetNow
 * rewrites only the wall one. Now splits the wall counter back into calendar fields, so the two
 * conversions must stay inverses.
 */
#include "platform/VirtualClock.h"

#include <chrono>

namespace vel::platform {
namespace {

constexpr std::int64_t kMsPerDay = 86'400'000;

LocalTime DefaultStart() {
  LocalTime t;
  t.year = 1998;
  t.month = 6;
  t.day = 1;
  t.hour = 12;
  return t;
}

}  // namespace

VirtualClock::VirtualClock() : VirtualClock(DefaultStart()) {}

VirtualClock::VirtualClock(const LocalTime& start) { SetNow(start); }

void VirtualClock::Advance(std::int64_t ms) {
  if (ms <= 0) return;
  monotonic_ms_ += ms;
  wall_ms_ += ms;
  // Called last, so the hook sees both counters already moved.
  if (after_advance_) after_advance_();
}

void VirtualClock::SetNow(const LocalTime& now) {
  using namespace std::chrono;
  sys_days date =
      year{now.year} / month{static_cast<unsigned>(now.month)} / day{static_cast<unsigned>(now.day)};
  std::int64_t time_ms =
      ((static_cast<std::int64_t>(now.hour) * 60 + now.minute) * 60 + now.second) * 1000 + now.millisecond;
  // Noon on 1 June 1998 is day 10378 plus 43200000 ms.
  wall_ms_ = static_cast<std::int64_t>(date.time_since_epoch().count()) * kMsPerDay + time_ms;
}

LocalTime VirtualClock::Now() const {
  using namespace std::chrono;
  std::int64_t days = wall_ms_ / kMsPerDay;
  std::int64_t ms = wall_ms_ % kMsPerDay;
  // Division truncates toward zero, so before 1970 the remainder is negative: -1 gives day 0 and
  // -1 ms, corrected to day -1 and 86399999 ms, the last millisecond of 31 December 1969.
  if (ms < 0) {
    ms += kMsPerDay;
    --days;
  }
  sys_days date{std::chrono::days{days}};
  year_month_day ymd{date};
  LocalTime t;
  t.year = static_cast<int>(ymd.year());
  t.month = static_cast<int>(static_cast<unsigned>(ymd.month()));
  t.day = static_cast<int>(static_cast<unsigned>(ymd.day()));
  t.day_of_week = static_cast<int>(weekday{date}.c_encoding());
  t.hour = static_cast<int>(ms / 3'600'000);
  t.minute = static_cast<int>(ms / 60'000 % 60);
  t.second = static_cast<int>(ms / 1000 % 60);
  t.millisecond = static_cast<int>(ms % 1000);
  return t;
}

}  // namespace vel::platform
