#include "door/console/SysopConsole.h"

#include "door/DoorContext.h"
#include "platform/console/ConsoleSocket.h"

namespace vel::door {

void OpenSysopConsole(DoorContext& door) {
  const int node = door.state.caller.nodeNumber;
  const std::string path = platform::console::ConsoleSocketPath(
      platform::console::ConsoleDirectory(door.host.env, door.state.configDir), node);
  if (!door.host.consoles.Listen(path)) {
    // A door that answers there runs on the same node (a second BBS line
    // configured with the same node number, say); tell the SysOp so.
    const auto live = platform::console::ConnectTo(path);
    if (live) platform::console::CloseDescriptor(*live);
    LogStamped(door, std::string(kLogTag) + "No SysOp console for this node: " + path +
                         (live ? " is held by another running door on this node" : " cannot be opened"));
    return;
  }
  TellConsolesPage(door, false);
}

void TellConsolesPage(DoorContext& door, bool page_waiting) {
  door.host.consoles.SetStatus(door.state.caller.nodeNumber, door.state.caller.fullName.str(), page_waiting);
}

}  // namespace vel::door
