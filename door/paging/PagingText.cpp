/*
 * Clears both screens and restores blink first, because EndSession does not come back.
 */
#include "door/paging/PagingText.h"

#include "common/ConsoleHelpers.h"
#include "door/base/BothScreens.h"
#include "door/base/DoorContext.h"

namespace vel::door {

void EndPage(DoorContext& door, int code) {
  ClearBothScreens(door);
  SetBlink(door.host.screen, true);
  EndSession(door, code);
}

}  // namespace vel::door
