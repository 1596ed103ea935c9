#pragma once
// The one key wait of a program that reads the local keyboard alone (VelConf,
// the editors' tests): the next key as one event (an extended key whole, by
// its scan code), taken from the keyboard whenever the host's waiter wakes.
// The waiter sleeps until a key, an end request or the end of its time
// comes; nothing wakes the program while nobody types.

#include <cstdint>
#include <functional>

#include "platform/Keyboard.h"
#include "platform/Waiter.h"

namespace vel {

class LocalKeyWait {
 public:
  // check_end runs before each look at the keyboard and before each sleep,
  // and may end the wait by throwing (a program's end request); none: the
  // wait ends only with a key.
  LocalKeyWait(platform::Keyboard& keyboard, platform::Waiter& waiter, std::function<void()> check_end = {})
      : keyboard_(keyboard), waiter_(waiter), check_end_(std::move(check_end)) {}

  platform::KeyEvent Next();

 private:
  platform::Keyboard& keyboard_;
  platform::Waiter& waiter_;
  std::function<void()> check_end_;
};

}  // namespace vel
