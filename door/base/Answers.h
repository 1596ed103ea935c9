#pragma once
// The keys the door waits for from either side: any key, Y or N, or Enter;
// and the SysOp's alone, for the tools over the chat.
// The carrier is watched while they wait (a lost one ends the call with 7);
// the wait blocks on the host until a key, a byte from the caller or a
// hang-up arrives.

#include "platform/Keyboard.h"

namespace vel::door {

struct DoorContext;

// The next key, the SysOp's first when both wait; the end of the call ends
// the session like a lost carrier.
platform::KeyEvent NextKey(DoorContext& door);

// 'Y' or 'N' in either case; every other key is ignored.
char WaitForYesNo(DoorContext& door);
// Enter from either side.
void WaitForEnter(DoorContext& door);

// The next SysOp's key, for a tool or box open over the chat: every pass
// runs the carrier test (a lost carrier or the BBS's end request ends the
// call, exit 7) and the wait blocks in the host's waiter, never spinning,
// also while the caller's bytes wait unread for the chat. No minute tick:
// it would draw over the tool.
platform::KeyEvent NextSysopKey(DoorContext& door);

}  // namespace vel::door
