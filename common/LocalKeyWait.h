#pragma once
// The one key wait of a program that reads the local keyboard (VelConf, the
// editors' tests, velmora-console): the next key as one event (an extended
// key whole, by its scan code), taken from the keyboard whenever the host's
// waiter wakes. The waiter sleeps until a key, a watched source, an end
// request or the end of its time comes; nothing wakes the program while
// nobody types.

#include <cstdint>
#include <functional>
#include <optional>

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
  // For a program that waits on its own sources besides the keyboard (the
  // console's door, the watched directory): the key that waits now, else the
  // key that ends one wait of at most max_ms; nothing when the time ran out
  // or one of the waiter's sources ended the wait first.
  std::optional<platform::KeyEvent> Next(std::int64_t max_ms);

 private:
  platform::Keyboard& keyboard_;
  platform::Waiter& waiter_;
  std::function<void()> check_end_;
};

}  // namespace vel
