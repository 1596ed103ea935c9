#include "door/console/SysopConsole.h"

#include "door/base/DoorContext.h"
#include "platform/console_socket/ConsoleSocket.h"

namespace vel::door {

void OpenSysopConsole(DoorContext& door) {
  using Outcome = platform::ConsoleOpening::Outcome;
  const platform::ConsoleOpening opening = door.host.consoles.Listen(
      platform::console_socket::ConsoleDirectory(door.host.env, door.state.configDir,
                                                 door.settings.consoleDirectory.value_or("")),
      door.state.caller.nodeNumber);
  switch (opening.outcome) {
    case Outcome::kListening:
      break;
    case Outcome::kHeld:
      // The last call's door, still ending, or a second BBS line configured
      // with the same node number: the log says so, so the SysOp can find it.
      LogStamped(door, std::string(kLogTag) + "No SysOp console for this node yet: " + opening.path +
                           " is held by another running door on this node; this door takes it once that one"
                           " lets it go");
      break;
    case Outcome::kUnavailable:
      LogStamped(door, std::string(kLogTag) + "No SysOp console for this node: " + opening.problem);
      return;
  }
  TellConsolesPage(door, false);
}

void TellConsolesPage(DoorContext& door, bool page_waiting) {
  door.host.consoles.SetStatus(door.state.caller.nodeNumber, door.state.caller.fullName.str(), page_waiting);
}

}  // namespace vel::door
