#pragma once
// The idle limit: when neither side has typed for the set minutes in the
// chat, the page's reason input or the message editor, the call ends as a
// lost carrier (exit 7), with a warning on both screens a minute before.
// For a BBS that keeps a stdio door's pseudo-terminal open after the caller
// hangs up, so the door would otherwise wait for him until his time is up.
//
// IdleGuard is the clock arithmetic alone, fed the keys and the time;
// IdleWatch puts one in the door for as long as a place that waits for text
// lives, and the waits there ask it for their deadline and report to it.

#include <cstdint>
#include <optional>
#include <string_view>

#include "door/base/StatusBar.h"

namespace vel::door {

struct DoorContext;

inline constexpr std::string_view kIdleWarning =
    "No key for a while: the call ends in a minute unless one comes";

class IdleGuard {
 public:
  enum class Due { kNothing, kWarning, kEnd };

  // minutes: none for no limit.
  IdleGuard(std::optional<int> minutes, std::int64_t now_ms);

  void KeyTyped(std::int64_t now_ms);
  // When the next warning or end is due (monotonic ms), or none when nothing is.
  std::optional<std::int64_t> Deadline() const;
  // What has come by now: a warning once per quiet spell, then the end.
  Due Check(std::int64_t now_ms);
  bool warned() const { return warned_; }

 private:
  std::optional<std::int64_t> limit_ms_;
  std::int64_t warn_before_ms_ = 0;
  std::int64_t last_key_ms_;
  bool warned_ = false;
};

// The door's guard while it lives (none when the limit is off), fresh from
// the moment it starts.
class IdleWatch {
 public:
  explicit IdleWatch(DoorContext& door);
  ~IdleWatch();
  IdleWatch(const IdleWatch&) = delete;
  IdleWatch& operator=(const IdleWatch&) = delete;

 private:
  DoorContext& door_;
};

// The deadline a wait should end by, given its own: the guard's when that
// is sooner.
std::int64_t IdleDeadline(const DoorContext& door, std::int64_t own_deadline_ms);
// After a wait: a key came (the quiet spell is over, a warning taken back),
// or none, and the guard's warning or end is due: the status bar and a line
// the caller sees, or the call's end as a lost carrier. typing: the mode the
// status bar shows when it comes back.
void AfterIdleWait(DoorContext& door, bool key_came, TypingMode typing);

}  // namespace vel::door
