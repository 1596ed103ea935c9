#include "common/LocalKeyWait.h"

#include <optional>

namespace vel {
namespace {

// The longest one wait sleeps; keys and end requests wake it before.
constexpr std::int64_t kIdleWaitMs = 60'000;

}  // namespace

platform::KeyEvent LocalKeyWait::Next() {
  while (true) {
    if (check_end_) check_end_();
    if (const std::optional<platform::KeyEvent> key = keyboard_.TakeKeyEvent()) return *key;
    waiter_.WaitForInput(kIdleWaitMs);
  }
}

}  // namespace vel
