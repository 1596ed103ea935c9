/*
 * Holds at most one due time, and the request counts as made once the virtual clock reaches it.
 */
#include "platform/testing/ScriptedTermination.h"

#include <algorithm>

namespace vel::platform::testing {

void ScriptedTermination::Request() {
  const std::int64_t at = timeline_.Schedule();
  // The earliest request wins: after one at 5000, another at 8000 changes nothing.
  due_ms_ = due_ms_ ? std::min(*due_ms_, at) : at;
}

void ScriptedTermination::RequestNow() { due_ms_ = timeline_.clock().MonotonicMs(); }

bool ScriptedTermination::Requested() const { return due_ms_ && timeline_.clock().MonotonicMs() >= *due_ms_; }

std::optional<std::int64_t> ScriptedTermination::NextEventAfter(std::int64_t now_ms) const {
  if (due_ms_ && *due_ms_ > now_ms) return due_ms_;
  return std::nullopt;
}

}  // namespace vel::platform::testing
