/*
 * Keeps the shared script cursor, pulling it up to the clock before an event or a pause is placed.
 */
#include "platform/testing/ScriptTimeline.h"

#include <algorithm>

namespace vel::platform::testing {

std::int64_t ScriptTimeline::Cursor() const { return std::max(cursor_ms_, clock_.MonotonicMs()); }

std::int64_t ScriptTimeline::Schedule() {
  cursor_ms_ = Cursor();
  last_event_ms_ = std::max(last_event_ms_, cursor_ms_);
  return cursor_ms_;
}

void ScriptTimeline::Pause(std::int64_t ms) {
  // With the cursor at 100 and the clock at 250, Pause(50) moves the cursor to 300.
  cursor_ms_ = Cursor() + std::max<std::int64_t>(ms, 0);
  last_event_ms_ = std::max(last_event_ms_, cursor_ms_);
}

}  // namespace vel::platform::testing
