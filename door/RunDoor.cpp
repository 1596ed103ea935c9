#include "door/RunDoor.h"

#include "common/CharClass.h"
#include "common/ConsoleHelpers.h"
#include "common/RunTimeErrorReport.h"
#include "door/DoorContext.h"
#include "door/StartUp.h"

namespace vel::door {

void LogDoorStarted(DoorContext& door) {
  const auto& state = door.state;
  LogStamped(door, std::string(kLogTag) + state.programName.str() + " v" + state.version.str() + " Executed - Node " +
                       std::to_string(state.caller.nodeNumber));
  if (door.host.files.Exists(state.configDir + "Random.Cfg")) {
    LogStamped(door, std::string(kLogTag) + "Random PageTune Selected : " + UpperCaseAscii(state.pageTunePath));
  }
}

void RunSessionFlow(DoorContext& door) {
  door.state.dayOfWeek = static_cast<std::uint16_t>(door.host.clock.Now().day_of_week);
  // The door I/O layer opens the caller's line here (LineRequest) and shows
  // the environment line; paging and chat follow it.
  LogDoorStarted(door);
  EndSession(door, 0);
}

int RunDoor(platform::Host& host, const std::vector<std::string>& args) {
  DoorContext door(host);
  try {
    StartUp(door, args);
    RunSessionFlow(door);
  } catch (const SessionEnd& end) {
    return end.exit_code();
  } catch (const platform::RunTimeError& error) {
    Say(door, RunTimeErrorReport(error));
    SetBlink(host.screen, true);
    return error.code();
  }
}

}  // namespace vel::door
