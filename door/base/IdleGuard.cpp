/*
 * Measures the quiet time since the last key and turns it into one warning and then the end of the
 * call. IdleWatch puts a guard into the DoorContext while a place waits; IdleDeadline shortens
 * that place's wait so it wakes in time, and AfterIdleWait must follow each wait to reset the
 * guard or act on it. Without a guard, or with a guard that has no limit, the wait keeps its own
 * deadline.
 */
#include "door/base/IdleGuard.h"

#include <algorithm>
#include <string>

#include "door/base/CallEnds.h"
#include "door/base/DoorContext.h"
#include "door/base/StatusBar.h"

namespace vel::door {
namespace {

constexpr std::int64_t kMinuteMs = 60'000;
constexpr std::uint8_t kWarningAttr = 0x4F;  // bright white on red: it wants the SysOp's eye
constexpr int kStatusRow = platform::kScreenHeight;
// The caller's warning goes on the row above the status bar's, which every
// screen of the door leaves to frames and key lines.
constexpr int kCallerWarningRow = 24;

}  // namespace

IdleGuard::IdleGuard(std::optional<int> minutes, std::int64_t now_ms) : last_key_ms_(now_ms) {
  // No setting, zero or a negative one leaves limit_ms_ empty, which turns the guard off.
  if (!minutes || *minutes <= 0) return;
  limit_ms_ = *minutes * kMinuteMs;
  // A limit of one minute warns halfway.
  warn_before_ms_ = std::min(kMinuteMs, *limit_ms_ / 2);
}

void IdleGuard::KeyTyped(std::int64_t now_ms) {
  last_key_ms_ = now_ms;
  warned_ = false;
}

std::optional<std::int64_t> IdleGuard::Deadline() const {
  if (!limit_ms_) return std::nullopt;
  const std::int64_t end = last_key_ms_ + *limit_ms_;
  // With 5 minutes the first deadline is 240,000 ms after the last key; once warned, it moves to
  // 300,000 ms.
  return warned_ ? end : end - warn_before_ms_;
}

IdleGuard::Due IdleGuard::Check(std::int64_t now_ms) {
  if (!limit_ms_) return Due::kNothing;
  const std::int64_t quiet = now_ms - last_key_ms_;
  // The end is tested first, so a wait that comes back past the whole limit ends the call even if
  // no warning was given.
  if (quiet >= *limit_ms_) return Due::kEnd;
  if (!warned_ && quiet >= *limit_ms_ - warn_before_ms_) {
    // Remembering the warning keeps it from being repeated on each later pass, until a key clears
    // it.
    warned_ = true;
    return Due::kWarning;
  }
  return Due::kNothing;
}

IdleWatch::IdleWatch(DoorContext& door) : door_(door) {
  door_.idleGuard.emplace(door.settings.idleMinutes, door.host.clock.MonotonicMs());
}

IdleWatch::~IdleWatch() { door_.idleGuard.reset(); }

std::int64_t IdleDeadline(const DoorContext& door, std::int64_t own_deadline_ms) {
  if (!door.idleGuard) return own_deadline_ms;
  const std::optional<std::int64_t> due = door.idleGuard->Deadline();
  return due ? std::min(*due, own_deadline_ms) : own_deadline_ms;
}

void AfterIdleWait(DoorContext& door, bool key_came, TypingMode typing) {
  if (!door.idleGuard) return;
  IdleGuard& guard = *door.idleGuard;
  const std::int64_t now = door.host.clock.MonotonicMs();
  if (key_came) {
    // The warning covers the status row, so the bar is redrawn; this has to come before KeyTyped,
    // which clears warned.
    if (guard.warned()) DrawStatusBarRow(door, typing);
    guard.KeyTyped(now);
    return;
  }
  switch (guard.Check(now)) {
    case IdleGuard::Due::kNothing:
      return;
    case IdleGuard::Due::kWarning: {
      std::string line(kIdleWarning);
      // Padding to the full width makes the warning cover the old status row completely.
      line.resize(platform::kScreenWidth, ' ');
      door.host.screen.PutText(1, kStatusRow, line, kWarningAttr);
      door.host.screen.Flush();
      if (door.state.caller.ansi) {
        // The cursor goes back where the caller was typing.
        door.io.WriteRemote("\x1b[s\x1b[" + std::to_string(kCallerWarningRow) + ";1H\a" +
                                std::string(kIdleWarning) + "\x1b[K\x1b[u",
                            0);
      } else {
        // Without ANSI the cursor cannot be moved and put back, so the warning takes a line of its
        // own in the caller's text.
        door.io.WriteRemote("\a\r\n" + std::string(kIdleWarning) + "\r\n", 0);
      }
      return;
    }
    case IdleGuard::Due::kEnd:
      // The setting can be read here because the guard reports an end only when it was built from
      // a limit above zero.
      LogStamped(door, std::string(kLogTag) + "No key from either side for " +
                           std::to_string(*door.settings.idleMinutes) + " minutes: the call ends");
      // An idle end takes the lost carrier's path, with the same message box and exit code; the
      // call does not return.
      EndCarrierLost(door);
  }
}

}  // namespace vel::door
