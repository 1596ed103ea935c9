#pragma once
// The waiter of a scenario: instead of blocking it moves the virtual clock on
// to the next scripted event (a key, a byte from the caller, a carrier drop)
// or to the end of the wait, whichever comes first. A program that still
// waits when the script has nothing more to give fails with ScriptExhausted
// instead of hanging the test.

#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Screen.h"
#include "platform/VirtualClock.h"
#include "platform/Waiter.h"
#include "platform/testing/ScriptTimeline.h"

namespace vel::platform::testing {

class ScriptExhausted : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

class TestWaiter final : public Waiter {
 public:
  static constexpr std::int64_t kDefaultBudgetMs = 2 * 60 * 60 * 1000;
  // A program that calls the waiter this often while neither time passes nor
  // input is taken is spinning.
  static constexpr int kSpinLimit = 10000;

  TestWaiter(VirtualClock& clock, const ScriptTimeline& timeline, const Screen& screen)
      : clock_(clock), timeline_(timeline), screen_(screen) {}

  void AddSource(const ScriptSource& source) { sources_.push_back(&source); }
  // How far past the script's last event virtual time may run before a wait fails.
  void set_budget_ms(std::int64_t ms) { budget_ms_ = ms; }

  void WaitForInput(std::int64_t max_ms) override;
  // Fails when nothing more is scripted and time has run past the budget,
  // however it got there (the test host calls it whenever the clock moves).
  void CheckBudget() const;
  // The process blocks outside a wait (a child program): the watched sources
  // send what they gathered, as the real host has them do.
  void BeforeBlocking();
  void Watch(WaitSource& source) override;
  void Unwatch(WaitSource& source) override;
  bool watching(const WaitSource& source) const;
  // How often the program has waited: each wait stands for a wake-up of the real one.
  std::uint64_t waits() const { return waits_; }

 private:
  [[noreturn]] void Fail(const std::string& why) const;
  std::uint64_t Consumed() const;
  std::optional<std::int64_t> NextEvent(std::int64_t now_ms) const;
  std::int64_t Deadline() const;

  VirtualClock& clock_;
  const ScriptTimeline& timeline_;
  const Screen& screen_;
  std::vector<const ScriptSource*> sources_;
  std::int64_t budget_ms_ = kDefaultBudgetMs;
  std::vector<WaitSource*> watched_;
  // For telling a spinning program from a working one.
  std::int64_t last_wait_ms_ = -1;
  std::uint64_t last_consumed_ = 0;
  int spins_ = 0;
  std::uint64_t waits_ = 0;
};

}  // namespace vel::platform::testing
