#pragma once
// The termination request in a scenario: "the BBS sent SIGTERM during the
// chat" is a point on the script's time line. From that moment Requested()
// is true, and a wait in progress ends then, as the signal's wake-up ends a
// real one.

#include <cstdint>
#include <optional>

#include "platform/Termination.h"
#include "platform/testing/ScriptTimeline.h"

namespace vel::platform::testing {

class ScriptedTermination final : public Termination, public ScriptSource {
 public:
  explicit ScriptedTermination(ScriptTimeline& timeline) : timeline_(timeline) {}

  // The request arrives at the script's cursor.
  void Request();
  // The request is there already.
  void RequestNow();

  bool Requested() const override;

  // The wake-up is an event in time, never input that waits to be taken.
  bool InputWaiting() const override { return false; }
  std::optional<std::int64_t> NextEventAfter(std::int64_t now_ms) const override;
  std::uint64_t consumed() const override { return 0; }

 private:
  ScriptTimeline& timeline_;
  std::optional<std::int64_t> due_ms_;
};

}  // namespace vel::platform::testing
