/*
 * Checks clock arithmetic without waiting: a virtual clock is set to a given time and moved by
 * hand, and its date, weekday, elapsed time and DOS time are compared. The same clock stamps the
 * events of a recording speaker. The scan codes of Alt letters are checked separately and need no
 * clock.
 */
#include <gtest/gtest.h>

#include "platform/Keyboard.h"
#include "platform/Speaker.h"
#include "platform/VirtualClock.h"

namespace vel::platform {
namespace {

// Gives a time on 1 June 1998, a Monday. The weekday is left unset because the clock works it out
// from the date.
LocalTime At(int hour, int minute, int second, int millisecond) {
  LocalTime t;
  t.year = 1998;
  t.month = 6;
  t.day = 1;
  t.hour = hour;
  t.minute = minute;
  t.second = second;
  t.millisecond = millisecond;
  return t;
}

// A timer tick lasts about 54.9 ms, so 54 ms still reads as 0, 55 ms is one tick and reads as 5
// hundredths, and 110 ms is two ticks and reads as 10.
TEST(DosTimeOfDay, ReadsTheTimeInWholeTimerTicks) {
  struct Case {
    LocalTime at;
    DosTime expected;
  } cases[] = {
      {At(0, 0, 0, 0), {0, 0, 0, 0}},          {At(0, 0, 0, 54), {0, 0, 0, 0}},
      {At(0, 0, 0, 55), {0, 0, 0, 5}},         {At(0, 0, 0, 110), {0, 0, 0, 10}},
      {At(12, 0, 0, 0), {12, 0, 0, 0}},        {At(12, 0, 0, 30), {12, 0, 0, 0}},
      {At(23, 59, 59, 999), {23, 59, 59, 94}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.at.hour) + ":" + std::to_string(c.at.minute) + ":" +
                 std::to_string(c.at.second) + "." + std::to_string(c.at.millisecond));
    DosTime t = VirtualClock(c.at).DosTimeOfDay();
    EXPECT_EQ(t.hour, c.expected.hour);
    EXPECT_EQ(t.minute, c.expected.minute);
    EXPECT_EQ(t.second, c.expected.second);
    EXPECT_EQ(t.hundredths, c.expected.hundredths);
  }
}

TEST(DosTimeOfDay, ReadingsOneTickApartStepByFiveOrSixHundredths) {
  VirtualClock clock(At(9, 30, 0, 0));
  DosTime previous = clock.DosTimeOfDay();
  for (int i = 0; i < 40; ++i) {
    clock.Advance(55);
    DosTime t = clock.DosTimeOfDay();
    int step = (t.second * 100 + t.hundredths) - (previous.second * 100 + previous.hundredths);
    // Minutes are left out of the difference, so a step into a new minute comes out negative; 6000
    // hundredths, one minute, put it right.
    if (step < 0) step += 6000;
    EXPECT_TRUE(step == 5 || step == 6) << "reading " << i << " stepped by " << step;
    previous = t;
  }
}

TEST(VirtualClock, AdvancingCrossesMidnightAndKeepsTheWeekday) {
  LocalTime start = At(23, 59, 59, 500);
  start.year = 1999;
  start.month = 12;
  start.day = 31;  // a Friday
  VirtualClock clock(start);
  EXPECT_EQ(clock.Now().day_of_week, 5);
  // 600 ms after 23:59:59.500 is 100 ms into Saturday, 1 January 2000.
  clock.SleepMs(600);
  LocalTime t = clock.Now();
  EXPECT_EQ(t.year, 2000);
  EXPECT_EQ(t.month, 1);
  EXPECT_EQ(t.day, 1);
  EXPECT_EQ(t.day_of_week, 6);
  EXPECT_EQ(t.hour, 0);
  EXPECT_EQ(t.second, 0);
  EXPECT_EQ(t.millisecond, 100);
  EXPECT_EQ(clock.MonotonicMs(), 600);

  // Setting the time changes the date and weekday but not the elapsed time, which stays at the 600
  // ms slept.
  clock.SetNow(At(8, 0, 0, 0));
  EXPECT_EQ(clock.MonotonicMs(), 600);
  EXPECT_EQ(clock.Now().hour, 8);
  EXPECT_EQ(clock.Now().day_of_week, 1);
}

TEST(RecordingSpeaker, StampsEachSwitchWithTheClock) {
  VirtualClock clock;
  RecordingSpeaker speaker(clock);
  speaker.Tone(440);
  clock.Advance(100);
  speaker.Off();
  // Each event is the time in milliseconds and the frequency; switching off is recorded as
  // frequency 0.
  EXPECT_EQ(speaker.events(), (std::vector<RecordingSpeaker::Event>{{0, 440}, {100, 0}}));
}

// Codes rise by one along each row: Q is 16, W is 17, and M, seventh in a row starting at 44, is
// 50. Small letters give the same codes. Other characters give 0, among them "@", which comes just
// before "A" in ASCII.
TEST(ScanCodes, AltLettersFollowTheKeyboardRows) {
  const char* rows[] = {"QWERTYUIOP", "ASDFGHJKL", "ZXCVBNM"};
  const int first[] = {16, 30, 44};
  for (int r = 0; r < 3; ++r) {
    for (int i = 0; rows[r][i] != '\0'; ++i) {
      SCOPED_TRACE(rows[r][i]);
      EXPECT_EQ(scan::AltLetter(rows[r][i]), first[r] + i);
      EXPECT_EQ(scan::AltLetter(static_cast<char>(rows[r][i] - 'A' + 'a')), first[r] + i);
    }
  }
  EXPECT_EQ(scan::AltLetter('1'), 0);
  EXPECT_EQ(scan::AltLetter('@'), 0);
}

}  // namespace
}  // namespace vel::platform
