#include "door/ChatFlow.h"

#include <string>

#include "door/DoorContext.h"

namespace vel::door {

// Until the chat layouts are in, an answered page is logged and ends the call.
void RunChat(DoorContext& door) {
  const char* kind = door.state.caller.ansi ? "[ANSi]" : "[ASCii]";
  LogStamped(door, std::string(kLogTag) + "SysOp Chatted with user " + kind);
  EndSession(door, 0);
}

}  // namespace vel::door
