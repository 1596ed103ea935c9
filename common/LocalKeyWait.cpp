#include "common/LocalKeyWait.h"

namespace vel {
namespace {

// The longest one wait sleeps; keys and end requests wake it before.
constexpr std::int64_t kIdleWaitMs = 60'000;

}  // namespace

platform::KeyEvent LocalKeyWait::Next() {
  while (true) {
    if (const std::optional<platform::KeyEvent> key = Next(kIdleWaitMs)) return *key;
  }
}

std::optional<platform::KeyEvent> LocalKeyWait::Next(std::int64_t max_ms) {
  const auto check_end = [this] {
    if (check_end_) check_end_();
  };
  check_end();
  if (std::optional<platform::KeyEvent> key = keyboard_.TakeKeyEvent()) return key;
  // Looking for a key may have found the end (a terminal that closed),
  // which nothing would wake the wait for.
  check_end();
  waiter_.WaitForInput(max_ms);
  check_end();
  return keyboard_.TakeKeyEvent();
}

}  // namespace vel
