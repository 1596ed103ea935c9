#include "door/message/MessageBaseReady.h"

#include "door/base/DoorContext.h"

namespace vel::door {

bool MessageBaseReady(const DoorContext& door) {
  const auto& config = door.config;
  return (config.boardNumber > 0 || config.useJamBase) && !config.msgBasePath.empty();
}

// Without an external editor the door's own takes the message, so the editor
// setting no longer decides whether a message can be left.
bool MessageOfferPossible(const DoorContext& door) {
  return MessageBaseReady(door) && door.state.caller.ansi;
}

}  // namespace vel::door
