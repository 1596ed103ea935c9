/*
 * Answers waits by advancing the virtual clock to the nearest event among its sources or to the
 * end of the wait. Two checks stop a scenario whose script has run dry: one inside a wait, and
 * CheckBudget() for time that passes elsewhere. Both measure the budget from the script's last
 * event and throw with the time and a screen dump.
 */
#include "platform/testing/TestWaiter.h"

#include <algorithm>
#include <cstdio>
#include <limits>

#include "platform/testing/RecordingRenderer.h"

namespace vel::platform::testing {
namespace {

std::int64_t SaturatingAdd(std::int64_t a, std::int64_t b) {
  // Tested before adding, since signed overflow is undefined; a very long wait then ends at the
  // largest value.
  if (b > 0 && a > std::numeric_limits<std::int64_t>::max() - b)
    return std::numeric_limits<std::int64_t>::max();
  return a + b;
}

std::string TimeText(const LocalTime& t) {
  char text[32];
  std::snprintf(text, sizeof text, "%02d:%02d:%02d.%03d", t.hour, t.minute, t.second, t.millisecond);
  return text;
}

}  // namespace

std::uint64_t TestWaiter::Consumed() const {
  std::uint64_t total = 0;
  for (const ScriptSource* source : sources_) total += source->consumed();
  return total;
}

std::optional<std::int64_t> TestWaiter::NextEvent(std::int64_t now_ms) const {
  std::optional<std::int64_t> next;
  for (const ScriptSource* source : sources_) {
    std::optional<std::int64_t> at = source->NextEventAfter(now_ms);
    if (at && (!next || *at < *next)) next = at;
  }
  return next;
}

// A last event at 5000 ms and the default budget of 7200000 give 7205000.
std::int64_t TestWaiter::Deadline() const { return SaturatingAdd(timeline_.last_event_ms(), budget_ms_); }

void TestWaiter::CheckBudget() const {
  const std::int64_t now = clock_.MonotonicMs();
  if (now > Deadline() && !NextEvent(now)) {
    Fail("The scenario's script ran out while the program still runs on in its delays");
  }
}

void TestWaiter::Fail(const std::string& why) const {
  throw ScriptExhausted(why + " (virtual time " + TimeText(clock_.Now()) + ", " +
                        std::to_string(clock_.MonotonicMs()) + " ms into the run). Screen:\n" +
                        ScreenDump(screen_));
}

void TestWaiter::Watch(WaitSource& source) {
  // A source watched twice is listed once, so it isn't called twice before blocking.
  if (!watching(source)) watched_.push_back(&source);
}

void TestWaiter::Unwatch(WaitSource& source) { std::erase(watched_, &source); }

bool TestWaiter::watching(const WaitSource& source) const {
  return std::find(watched_.begin(), watched_.end(), &source) != watched_.end();
}

void TestWaiter::BeforeBlocking() {
  for (WaitSource* source : watched_) source->BeforeBlocking();
}

void TestWaiter::WaitForInput(std::int64_t max_ms) {
  ++waits_;
  // Watched sources send what they gathered before this wait moves the clock.
  BeforeBlocking();
  const std::int64_t now = clock_.MonotonicMs();
  const std::uint64_t consumed = Consumed();
  if (now == last_wait_ms_ && consumed == last_consumed_) {
    if (++spins_ >= kSpinLimit) {
      Fail("The program keeps waiting without letting time pass or taking the input that waits");
    }
  } else {
    spins_ = 0;
  }
  last_consumed_ = consumed;

  bool waiting =
      std::any_of(sources_.begin(), sources_.end(), [](const ScriptSource* s) { return s->InputWaiting(); });
  // A negative limit counts as 0.
  std::int64_t target = SaturatingAdd(now, std::max<std::int64_t>(max_ms, 0));
  // Input already due ends the wait at once, with the clock left alone.
  if (!waiting) {
    std::optional<std::int64_t> next = NextEvent(now);
    if (next) {
      // At 1000 with a limit of 500 and an event at 1200, the clock moves on by 200.
      target = std::min(target, *next);
    } else if (target > Deadline()) {
      Fail("The scenario's script ran out while the program still waits for input");
    }
    clock_.Advance(target - now);
  }
  last_wait_ms_ = clock_.MonotonicMs();
}

}  // namespace vel::platform::testing
