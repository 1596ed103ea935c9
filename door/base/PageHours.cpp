/*
 * Maps a time to its half hour, 14:45 to 14 * 2 + 1 + 1 = 30, and looks that up for the weekday.
 */
#include "door/base/PageHours.h"

namespace vel::door {

int CurrentSlot(const platform::LocalTime& time) { return time.hour * 2 + 1 + (time.minute >= 30 ? 1 : 0); }

bool PageAllowedAt(const PageHoursTable& hours, const platform::LocalTime& time) {
  return hours.Allowed(time.day_of_week + 1, CurrentSlot(time));
}

}  // namespace vel::door
