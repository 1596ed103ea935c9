// The log's own stamp: day of the month and English month, 24-hour time.

#include <gtest/gtest.h>

#include <fstream>

#include <functional>

#include "door/base/ActivityLog.h"
#include "platform/testing/TestHost.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ShellOutput.h"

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

// The test host's clock, which does something once, when the time is first
// read: the log reads it for its header, after the file is made.
class ClockWithHook : public platform::Clock {
 public:
  ClockWithHook(platform::Clock& clock, std::function<void()> hook) : clock_(clock), hook_(std::move(hook)) {}
  std::int64_t MonotonicMs() const override { return clock_.MonotonicMs(); }
  platform::LocalTime Now() const override {
    if (hook_) std::exchange(hook_, nullptr)();
    return clock_.Now();
  }
  void SleepMs(std::int64_t ms) override { clock_.SleepMs(ms); }

 private:
  platform::Clock& clock_;
  mutable std::function<void()> hook_;
};

const std::string kHeader =
    "Velmora v3.80 Logfile created on 01-Jun at 12:00:00\r\n" + std::string(79, '\xDF') + "\r\n\r\n";

// Another node (a second process) appends its line between our creating the
// log and writing its header: both stay whole.
TEST(ActivityLog, TheHeaderIsAppendedLikeEveryOtherLine) {
  platform::testing::TestHost host;
  const std::string path = host.HostPathOf("velmora.log");
  ClockWithHook clock(
      host.clock(), [&] { platform::testing::ShellOutput("printf 'node 2 line\\r\\n' >> '" + path + "'"); });
  ActivityLog log(host.host().files, clock);
  ASSERT_EQ(log.Open("velmora.log", "Velmora", "3.80"), ActivityLog::OpenResult::kOpen);
  log.LogLine("door 1");
  EXPECT_EQ(host.ReadTextFile("velmora.log"), "node 2 line\r\n" + kHeader + "door 1\r\n");
}

// A disk that is full when the log is made: no empty log stays behind for
// later runs to append to without a header.
TEST(ActivityLog, ALogThatCouldNotGetItsHeaderIsRemoved) {
  platform::testing::TestHost host;
  ActivityLog log(host.host().files, host.host().clock);
  {
    platform::testing::FileSizeLimit full_disk(0);
    EXPECT_EQ(log.Open("velmora.log", "Velmora", "3.80"), ActivityLog::OpenResult::kCannotCreate);
  }
  EXPECT_FALSE(host.FileExists("velmora.log"));
  ASSERT_EQ(log.Open("velmora.log", "Velmora", "3.80"), ActivityLog::OpenResult::kOpen);
  EXPECT_EQ(host.ReadTextFile("velmora.log"), kHeader);
}

}  // namespace
}  // namespace vel::door
