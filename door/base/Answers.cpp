#include "door/base/Answers.h"

#include "door/base/CallEnds.h"
#include "door/base/DoorContext.h"
#include "door/base/IdleGuard.h"
#include "door/base/StatusBar.h"
#include "platform/Keyboard.h"

namespace vel::door {

// The I/O layer's key wait watches the carrier (and the time left) on every
// pass and ends a lost call with the door's own carrier-lost end; the idle
// limit of the place that waits, when it has one, is watched too.
platform::KeyEvent NextKey(DoorContext& door) {
  while (true) {
    const doorio::DoorEvent event =
        door.io.Next(doorio::Listen::kBothSides, IdleDeadline(door, doorio::DoorIo::kNoDeadline));
    if (event.kind == doorio::DoorEvent::Kind::kEnd) EndCarrierLost(door);
    AfterIdleWait(door, event.is_key(), TypingMode::kNormal);
    if (event.is_key()) return event.key;
  }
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

platform::KeyEvent NextSysopKey(DoorContext& door) {
  CheckCarrier(door);
  const doorio::DoorEvent event = door.io.Next(doorio::Listen::kSysopOnly, doorio::DoorIo::kNoDeadline);
  if (!event.is_key()) EndCarrierLost(door);
  return event.key;
}

}  // namespace vel::door
