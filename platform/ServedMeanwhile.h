#pragma once
// What a wait of the door's serves besides its own business while it blocks
// on a program (the program's end, its terminal): the door's consoles. Such a
// wait watches their handles with its own, ends by the time something of
// theirs is due (a silent connection's 5 s), and hands on which of their
// handles were ready, so that none of them is read without readiness.

#include <algorithm>
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <span>
#include <vector>

namespace vel::platform {

struct ServedMeanwhile {
  // The handles to watch for input.
  std::function<std::vector<int>()> handles;
  // Milliseconds until something is due without any handle becoming ready
  // (0 or less: now); none when nothing is.
  std::function<std::optional<std::int64_t>()> due_in_ms;
  // Those of the handles the wait found ready (none: only something due):
  // what they brought is taken, and what is due is done.
  std::function<void(std::span<const int> ready)> serve;

  // Nothing to serve (a door with no consoles).
  bool empty() const { return !handles; }

  // The waiter's own bound (-1: none) cut to when something of theirs is due.
  int WaitMs(int own_ms) const {
    if (empty()) return own_ms;
    const std::optional<std::int64_t> due = due_in_ms();
    if (!due) return own_ms;
    const auto due_ms = static_cast<int>(std::clamp<std::int64_t>(*due, 0, std::numeric_limits<int>::max()));
    return own_ms < 0 ? due_ms : std::min(own_ms, due_ms);
  }

  // After a wait: serves them when one of their handles was ready or
  // something of theirs is due, else leaves them be.
  void AfterWait(std::span<const int> ready) const {
    if (empty()) return;
    const std::optional<std::int64_t> due = due_in_ms();
    if (!ready.empty() || (due && *due <= 0)) serve(ready);
  }
};

}  // namespace vel::platform
