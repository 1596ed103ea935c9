/*
 * Exercises the stepper that plays one line of a tune at a time without blocking: Start begins a
 * line, and Advance is called with the current time until it returns true. The clock is virtual
 * and the speaker records what it is told, so lengths and events are compared to the millisecond.
 * The stepper, the speaker and the test share one clock, and time passes when the test moves that
 * clock. Two timings are covered: kDosTicks, where a length is a number of changes of the DOS time
 * reading, and kDelay, where it is plain time.
 */
#include "common/TuneStepper.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/VirtualClock.h"

namespace vel {
namespace {

using Event = platform::RecordingSpeaker::Event;

// The hundredths have to be compared too: a tick is about 55 ms, so successive readings often
// differ in nothing else.
bool operator!=(const platform::DosTime& a, const platform::DosTime& b) {
  return a.hour != b.hour || a.minute != b.minute || a.second != b.second || a.hundredths != b.hundredths;
}

// The date is fixed because the cases differ in the time of day alone. 23:59:59.990 makes a line
// run over midnight.
platform::LocalTime At(int hour, int minute, int second, int millisecond) {
  return {.year = 1998,
          .month = 6,
          .day = 1,
          .hour = hour,
          .minute = minute,
          .second = second,
          .millisecond = millisecond};
}

// Moves the clock on a millisecond at a time until the line ends, as a page
// loop that looks at the clock very often would, and counts how often the
// DOS time-of-day reading changed meanwhile.
struct Played {
  std::int64_t ms = 0;
  int tick_changes = 0;
};
// Advance is asked before the clock moves, so a line without length gives 0 ms and 0 changes.
// Steps of 1 ms are far shorter than a tick, so no change of the reading is skipped.
Played PlayOnTicks(platform::VirtualClock& clock, TuneStepper& stepper, const TuneStep& step) {
  const std::int64_t start = clock.MonotonicMs();
  stepper.Start(step);
  Played played;
  platform::DosTime seen = clock.DosTimeOfDay();
  while (!stepper.Advance(clock.MonotonicMs())) {
    clock.Advance(1);
    const platform::DosTime now = clock.DosTimeOfDay();
    // Tests for a difference, not for a later time, since the time of day falls back to zero at
    // midnight and that is a change as well.
    if (now != seen) ++played.tick_changes;
    seen = now;
  }
  played.ms = clock.MonotonicMs() - start;
  return played;
}

TEST(TuneStepper, TheDoorCountsAWaitInChangesOfTheDosTimeReading) {
  struct Case {
    TuneStep step;
    int tick_changes;
  };
  // The count is the duration in hundredths divided by 5, rounded down: 4 gives 0, 5 and 9 give 1,
  // 10 gives 2 and 100 gives 20. A tone is counted like a wait.
  const Case cases[] = {
      {{TuneCommand::kWait, 0, 100}, 20}, {{TuneCommand::kTone, 440, 100}, 20},
      {{TuneCommand::kWait, 0, 4}, 0},    {{TuneCommand::kWait, 0, 5}, 1},
      {{TuneCommand::kWait, 0, 9}, 1},    {{TuneCommand::kWait, 0, 10}, 2},
      {{TuneCommand::kNone, 0, 0}, 0},
  };
  // At noon the tick count starts exactly on a tick; a few ms past one it does not.
  for (const platform::LocalTime start : {At(12, 0, 0, 0), At(9, 30, 17, 123), At(23, 59, 59, 990)}) {
    for (const Case& c : cases) {
      SCOPED_TRACE(std::to_string(start.hour) + ":" + std::to_string(start.minute) + ":" +
                   std::to_string(start.second) + "." + std::to_string(start.millisecond) + ", d " +
                   std::to_string(c.step.duration_cs) + ", command " +
                   std::to_string(static_cast<int>(c.step.command)));
      platform::VirtualClock clock(start);
      platform::RecordingSpeaker speaker(clock);
      TuneStepper stepper(speaker, clock, TuneTiming::kDosTicks);
      const Played played = PlayOnTicks(clock, stepper, c.step);
      EXPECT_EQ(played.tick_changes, c.tick_changes);
      // The line ends on the very millisecond of its last change, not later.
      EXPECT_LE(played.ms, c.tick_changes * 55);
      if (c.tick_changes > 0) {
        // The first change may come right after the start, so n changes guarantee no more than n -
        // 1 whole ticks. For 20 changes that is over 19 * 54 = 1026 ms.
        EXPECT_GT(played.ms, (c.tick_changes - 1) * 54);
      }
    }
  }
}

TEST(TuneStepper, WaitOneHundredLastsALittleOverASecondOnTheDoorsTicks) {
  platform::VirtualClock clock(At(12, 0, 0, 0));
  platform::RecordingSpeaker speaker(clock);
  TuneStepper stepper(speaker, clock, TuneTiming::kDosTicks);
  stepper.Start({TuneCommand::kWait, 0, 100});
  ASSERT_TRUE(stepper.deadline_ms().has_value());
  // 20 ticks of 65536 / 1193180 s.
  EXPECT_EQ(*stepper.deadline_ms(), 1099);
  // 20 ticks are 1098.51 ms, rounded up to the deadline of 1099. At 1098 the last tick is not over
  // yet. Advance goes by the time it is given; the clock itself stays put here.
  EXPECT_FALSE(stepper.Advance(1098));
  EXPECT_TRUE(stepper.Advance(1099));
  EXPECT_FALSE(stepper.playing());
  EXPECT_TRUE(speaker.events().empty());
}

TEST(TuneStepper, ATonesSpeakerGoesOnAtItsStartAndOffAtItsEnd) {
  struct Case {
    const char* name;
    TuneStep step;
    bool sound_on;
    // Each event is the time in ms and the frequency, with 0 for the speaker going off. 25
    // hundredths therefore end at 250.
    std::vector<Event> events;
  };
  const Case cases[] = {
      {"tone", {TuneCommand::kTone, 880, 25}, true, {{0, 880}, {250, 0}}},
      {"silenced tone keeps its length", {TuneCommand::kTone, 880, 25}, false, {{250, 0}}},
      {"a tone of no length", {TuneCommand::kTone, 880, 0}, true, {{0, 880}, {0, 0}}},
      {"wait", {TuneCommand::kWait, 0, 25}, true, {}},
      {"no-op line", {TuneCommand::kNone, 0, 0}, true, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::VirtualClock clock;
    platform::RecordingSpeaker speaker(clock);
    TuneStepper stepper(speaker, clock, TuneTiming::kDelay);
    stepper.Start(c.step, c.sound_on);
    // Nothing blocks: the line runs while its owner lets time pass.
    while (!stepper.Advance(clock.MonotonicMs())) clock.Advance(*stepper.deadline_ms() - clock.MonotonicMs());
    EXPECT_EQ(speaker.events(), c.events);
    // The deadline is gone once the line has ended, so it may be dereferenced only while Advance
    // still returns false, as the loop above does.
    EXPECT_EQ(stepper.deadline_ms(), std::nullopt);
  }
}

TEST(TuneStepper, StartingOrStoppingEndsTheLineThatPlays) {
  platform::VirtualClock clock;
  platform::RecordingSpeaker speaker(clock);
  TuneStepper stepper(speaker, clock, TuneTiming::kDelay);
  stepper.Start({TuneCommand::kTone, 440, 100});
  clock.Advance(300);
  stepper.Start({TuneCommand::kTone, 660, 100});
  clock.Advance(200);
  stepper.Stop();
  // The first tone would have lasted until 1000 ms. The second Start cuts it at 300, switching the
  // speaker off before the new tone, and Stop cuts that one at 500.
  const std::vector<Event> expected = {{0, 440}, {300, 0}, {300, 660}, {500, 0}};
  EXPECT_EQ(speaker.events(), expected);
  // A stopped line does not report an end afterwards.
  EXPECT_FALSE(stepper.Advance(clock.MonotonicMs()));
}

}  // namespace
}  // namespace vel
