// The Windows host's clock and environment: the monotonic count and the
// local time agree with the system's, and a variable's value outside ASCII
// comes back as UTF-8 as it was set.

#include <windows.h>
#include <gtest/gtest.h>

#include <string>

#include "platform/Environment.h"
#include "platform/RealClock.h"
#include "platform/win32/Win32Text.h"

namespace vel::platform::win32 {
namespace {

TEST(Win32Clock, TheMonotonicCountFollowsASleepAndTheLocalTimeIsTheSystems) {
  RealClock clock;
  const std::int64_t before = clock.MonotonicMs();
  clock.SleepMs(30);
  // A sleep may be counted one step short, so 14 ms is enough; there is no upper bound, since a
  // loaded machine can oversleep.
  EXPECT_GE(clock.MonotonicMs() - before, 30 - 16) << "the tick count's step is up to 16 ms";
  SYSTEMTIME system{};
  ::GetLocalTime(&system);
  // Read after the system's own call, so the clock may have moved on in between: hour to
  // millisecond are held only to their ranges.
  const LocalTime now = clock.Now();
  EXPECT_EQ(now.year, system.wYear);
  EXPECT_EQ(now.month, system.wMonth);
  EXPECT_EQ(now.day_of_week, system.wDayOfWeek);
  EXPECT_LE(now.hour, 23);
  EXPECT_LE(now.minute, 59);
  EXPECT_LE(now.second, 59);
  EXPECT_LE(now.millisecond, 999);
}

TEST(Win32Environment, ValuesComeBackAsUtf8) {
  struct Case {
    const char* what;
    std::string value;
  };
  const Case cases[] = {
      {"ASCII", "C:\\BBS\\NODE1"},
      {"Latin", "C:\\Büro\\Größe"},
      {"outside the basic plane", "D:\\\xF0\x9F\x8E\xB5 tunes"},
      {"CJK", "\xE6\x97\xA5\xE6\x9C\xAC"},
      {"empty", ""},
      {"longer than the first buffer", std::string(600, 'x') + "é"},
  };
  const ProcessEnvironment env;
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    // Set through the wide API and read through Get, so each value goes from UTF-8 to UTF-16 and
    // back; the longest is 602 bytes in UTF-8 but 601 UTF-16 units.
    ASSERT_TRUE(::SetEnvironmentVariableW(L"VELMORA_TEST_VALUE", Widen(c.value).c_str()));
    EXPECT_EQ(env.Get("VELMORA_TEST_VALUE"), c.value);
  }
  ASSERT_TRUE(::SetEnvironmentVariableW(Widen("VELMORA_TÉST").c_str(), L"x"));
  EXPECT_EQ(env.Get("VELMORA_TÉST"), "x") << "a name outside ASCII";
  // A null value deletes the variable, which must read as nullopt, while the empty case above must
  // read as an empty string.
  ASSERT_TRUE(::SetEnvironmentVariableW(L"VELMORA_TEST_VALUE", nullptr));
  EXPECT_EQ(env.Get("VELMORA_TEST_VALUE"), std::nullopt);
}

}  // namespace
}  // namespace vel::platform::win32
