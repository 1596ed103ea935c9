#pragma once
// Whether paging is open now: the configured table of half hours per weekday.

#include "common/ConfigRecord.h"
#include "platform/Clock.h"

namespace vel::door {

// The half hour a time falls in: 00:00-00:29 is 1, 23:30-23:59 is 48.
int CurrentSlot(const platform::LocalTime& time);
// The table allows a page at this moment (day 1 = Sunday).
bool PageAllowedAt(const PageHoursTable& hours, const platform::LocalTime& time);

}  // namespace vel::door
