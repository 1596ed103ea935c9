/*
 * Merges the SysOp's keyboard and the caller's port into one polled key source; the Yes/No and
 * Enter waits sit on it and drop every key that does not fit.
 */
#include "door/paging/PagingKeys.h"

#include "door/CallEnds.h"
#include "door/DoorContext.h"
#include "platform/Keyboard.h"

namespace vel::door {

PageKey WaitForPageKey(DoorContext& door) {
  auto& keyboard = door.host.keyboard;
  while (true) {
    CheckCarrier(door);
    if (keyboard.KeyPressed()) {
      const std::uint8_t code = keyboard.ReadKey();
      if (code != 0) return {true, false, code};
      // A zero first byte announces an extended key. Its scan code must be read here, or the next
      // wait would take it for a typed character.
      return {true, true, keyboard.ReadKey()};
    }
    if (door.io.RemoteWaiting()) return {false, false, door.io.PortGetChar(door.state.caller.commPort)};
    door.io.ReleaseTimeSlice();
  }
}

char WaitForYesNo(DoorContext& door) {
  while (true) {
    const PageKey key = WaitForPageKey(door);
    if (key.extended) continue;
    if (key.code == 'Y' || key.code == 'y') return 'Y';
    if (key.code == 'N' || key.code == 'n') return 'N';
  }
}

void WaitForEnter(DoorContext& door) {
  while (true) {
    const PageKey key = WaitForPageKey(door);
    if (!key.extended && key.code == platform::key::kEnter) return;
  }
}

}  // namespace vel::door
