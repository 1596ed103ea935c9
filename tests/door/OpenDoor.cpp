/*
 * Fills in by hand the caller, settings, line and log that a session expects, so that a test can
 * call one piece of the door directly and then read its exit code and log.
 */
#include "OpenDoor.h"

#include "common/ConfigRecord.h"

namespace vel::door::testing {

OpenDoor::OpenDoor(Line line) {
  door.config = DefaultConfigRecord();
  door.config.bbsName = "The Board";
  auto& state = door.state;
  auto& caller = state.caller;
  caller.fullName = "John Smith";
  caller.firstName = "John";
  caller.nodeNumber = 3;
  caller.minutesLeft = 42;
  if (line == Line::kRemote) {
    caller.commPort = 1;
    caller.portText = "COM1";
    caller.speedText = "14400";
    // The time limit is handed over here, so minutesLeft has to be set before the line opens.
    door.io.Open(1, 14400, caller.minutesLeft);
  } else {
    state.localMode = true;
    caller.commPort = 0;
    caller.portText = "COM0";
    caller.speedText = "0";
    door.io.Open(0, 0, caller.minutesLeft);
  }
  state.logOpen = door.log.Open("VELMORA.LOG", "Velmora", "3.80") == ActivityLog::OpenResult::kOpen;
  // Drops anything sent during the set-up, so that a test sees only its own output.
  t.caller().ClearTransmitted();
}

int OpenDoor::ExitCodeOf(const std::function<void()>& body) {
  try {
    body();
  } catch (const SessionEnd& end) {
    return end.exit_code();
  }
  return -1;
}

std::string OpenDoor::Log() const { return t.ReadTextFile("VELMORA.LOG").value_or("<no log>"); }

}  // namespace vel::door::testing
