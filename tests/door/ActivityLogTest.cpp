// The log's own stamp: day of the month and English month, 24-hour time.

#include <gtest/gtest.h>

#include <fstream>

#include "door/ActivityLog.h"
#include "platform/testing/TestHost.h"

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

// The log is usually the BBS's own, and other nodes write to it as well.
TEST(ActivityLog, LinesOtherProgramsAppendBetweenOursAreKept) {
  platform::testing::TestHost host;
  host.WriteTextFile("BBS.LOG", "bbs 1\r\n");
  ActivityLog log(host.host().files, host.host().clock);
  ASSERT_EQ(log.Open("bbs.log", "Velmora", "3.80"), ActivityLog::OpenResult::kOpen);
  log.LogLine("door 1");
  std::ofstream(host.HostPathOf("BBS.LOG"), std::ios::binary | std::ios::app) << "node 2 line\r\n";
  log.LogLine("door 2");
  EXPECT_EQ(host.ReadTextFile("BBS.LOG"), "bbs 1\r\ndoor 1\r\nnode 2 line\r\ndoor 2\r\n");
}

}  // namespace
}  // namespace vel::door
