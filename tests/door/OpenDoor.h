#pragma once
// A door past its start-up, for testing the pieces a session uses: a remote
// caller on COM1 (or a local test run), the log open, the door I/O layer
// open on the test host.

#include <functional>
#include <string>

#include "door/base/DoorContext.h"
#include "platform/testing/TestHost.h"

namespace vel::door::testing {

struct OpenDoor {
  enum class Line { kRemote, kLocal };
  explicit OpenDoor(Line line = Line::kRemote);

  // Runs `body` and returns the exit code it ended the session with, or -1
  // when it returned.
  int ExitCodeOf(const std::function<void()>& body);
  std::string Log() const;

  platform::testing::TestHost t;
  DoorContext door{t.host()};
};

}  // namespace vel::door::testing
