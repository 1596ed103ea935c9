#include "door/console/SysopConsole.h"

#include "door/DoorContext.h"
#include "platform/console/ConsoleSocket.h"

namespace vel::door {

void OpenSysopConsole(DoorContext& door) {
  const int node = door.state.caller.nodeNumber;
  const std::string path = platform::console::ConsoleSocketPath(
      platform::console::ConsoleDirectory(door.host.env, door.state.configDir), node);
  if (!door.host.consoles.Listen(path)) {
    LogStamped(door, std::string(kLogTag) + "No SysOp console for this node: " + path + " cannot be opened");
    return;
  }
  TellConsolesPage(door, false);
}

void TellConsolesPage(DoorContext& door, bool page_waiting) {
  door.host.consoles.SetStatus(door.state.caller.nodeNumber, door.state.caller.fullName.str(), page_waiting);
}

}  // namespace vel::door
