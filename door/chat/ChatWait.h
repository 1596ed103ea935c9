#pragma once
// The chats' key wait: the door's one wait with the next minute as its
// deadline; until a key comes, the carrier is watched and, once a minute,
// the tick runs (minutes left, chat timer, the split-screen clock, the status
// bar, the end of the caller's time). It never spins.

#include <cstdint>

#include "doorio/DoorIo.h"
#include "platform/Keyboard.h"

namespace vel::door {
struct DoorContext;
}

namespace vel::door::chat {

// A key from the chats' wait, and whether a tick ran while it waited (the
// colour and cursor in force may have changed then).
struct ChatKey {
  platform::KeyEvent key;
  bool ticked = false;
};
ChatKey ChatWait(DoorContext& door, doorio::Listen what);

// The next SysOp's key, for a tool or box open over the chat: every pass
// runs the carrier test (a lost carrier or the BBS's end request ends the
// call, exit 7) and the wait blocks in the host's waiter, never spinning,
// also while the caller's bytes wait unread for the chat. No minute tick:
// it would draw over the tool.
platform::KeyEvent NextSysopKey(DoorContext& door);

// A key from either side (the SysOp's first), through ChatWait; an extended
// local key gives 0.
std::uint8_t WaitKeyFromEitherSide(DoorContext& door);

// The minute tick alone: does its work only when the minute changed since
// the last one seen; true then.
bool MinuteTick(DoorContext& door);

// The clock ("@T") and chat timer ("@C") at their configured places on both
// screens; the cursor goes back where it was.
void ShowClockAndTimer(DoorContext& door);

}  // namespace vel::door::chat
