#include "door/base/Answers.h"

#include "door/base/CallEnds.h"
#include "door/base/DoorContext.h"
#include "platform/Keyboard.h"

namespace vel::door {

// The I/O layer's key wait watches the carrier (and the time left) on every
// pass and ends a lost call with the door's own carrier-lost end.
platform::KeyEvent NextKey(DoorContext& door) {
  const doorio::DoorEvent event = door.io.Next(doorio::Listen::kBothSides, doorio::DoorIo::kNoDeadline);
  if (!event.is_key()) EndCarrierLost(door);
  return event.key;
}

char WaitForYesNo(DoorContext& door) {
  while (true) {
    const platform::KeyEvent key = NextKey(door);
    if (key.extended) continue;
    if (key.code == 'Y' || key.code == 'y') return 'Y';
    if (key.code == 'N' || key.code == 'n') return 'N';
  }
}

void WaitForEnter(DoorContext& door) {
  while (true) {
    const platform::KeyEvent key = NextKey(door);
    if (!key.extended && key.code == platform::key::kEnter) return;
  }
}

}  // namespace vel::door
