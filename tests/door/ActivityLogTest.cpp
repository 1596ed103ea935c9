// The log's own stamp: day of the month and English month, 24-hour time.

#include <gtest/gtest.h>

#include "door/ActivityLog.h"

namespace vel::door {
namespace {

TEST(ActivityLog, StampTable) {
  struct Case {
    int month, day, hour, minute, second;
    const char* date;
    const char* time;
  };
  const Case cases[] = {
      {3, 5, 9, 7, 3, "05-Mar", "09:07:03"},
      {1, 31, 0, 0, 0, "31-Jan", "00:00:00"},
      {12, 1, 23, 59, 59, "01-Dec", "23:59:59"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.date);
    platform::LocalTime t;
    t.month = c.month;
    t.day = c.day;
    t.hour = c.hour;
    t.minute = c.minute;
    t.second = c.second;
    EXPECT_EQ(LogDate(t), c.date);
    EXPECT_EQ(LogTime(t), c.time);
  }
}

}  // namespace
}  // namespace vel::door
