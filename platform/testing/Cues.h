#pragma once
// Cues for a scenario: something the test does (another process writes a
// file, a lock is given back) at a chosen moment of the program's run, not
// at a time: when a given key is read, or when the program first pauses.

#include <cstdint>
#include <functional>
#include <utility>

#include "platform/Clock.h"
#include "platform/Keyboard.h"

namespace vel::platform::testing {

// A keyboard running an action once, just before it hands over the given
// key code for the first time.
class KeyboardWithCue final : public Keyboard {
 public:
  KeyboardWithCue(Keyboard& keys, std::uint8_t cue, std::function<void()> action)
      : keys_(keys), cue_(cue), action_(std::move(action)) {}
  bool KeyPressed() override { return keys_.KeyPressed(); }
  std::uint8_t ReadKey() override {
    const std::uint8_t code = keys_.ReadKey();
    if (action_ && code == cue_) std::exchange(action_, nullptr)();
    return code;
  }
  bool ScrollLock() override { return keys_.ScrollLock(); }

 private:
  Keyboard& keys_;
  std::uint8_t cue_;
  std::function<void()> action_;
};

// A clock running an action once, at the first sleep.
class ClockWithCue final : public Clock {
 public:
  ClockWithCue(Clock& clock, std::function<void()> action) : clock_(clock), action_(std::move(action)) {}
  std::int64_t MonotonicMs() const override { return clock_.MonotonicMs(); }
  LocalTime Now() const override { return clock_.Now(); }
  void SleepMs(std::int64_t ms) override {
    if (action_) std::exchange(action_, nullptr)();
    clock_.SleepMs(ms);
  }

 private:
  Clock& clock_;
  std::function<void()> action_;
};

}  // namespace vel::platform::testing
