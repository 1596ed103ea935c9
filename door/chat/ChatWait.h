#pragma once
// The chats' key wait: until a key waits, the carrier is watched and, once a
// minute, the tick runs (minutes left, chat timer, the split-screen clock,
// the status bar, the end of the caller's time). It never spins: between
// events it sleeps until input arrives or the next minute begins.

#include <cstdint>

namespace vel::door {
struct DoorContext;
}

namespace vel::door::chat {

enum class WaitFor { kEitherSide, kLocalKey };

// True when a tick happened while waiting (the colour and cursor in force
// may have changed).
bool ChatWait(DoorContext& door, WaitFor what);

// Until a SysOp's key waits, for a tool or box open over the chat: every
// pass runs the carrier test (a lost carrier or the BBS's end request ends
// the call, exit 7) and the wait blocks in the host's waiter, never
// spinning, also while the caller's bytes wait unread for the chat. No
// minute tick: it would draw over the tool.
void WaitForSysopKey(DoorContext& door);
// The key WaitForSysopKey waited for: an extended key gives 0, and its scan
// code comes at the next call.
std::uint8_t ReadSysopKey(DoorContext& door);

// A key from either side (the SysOp's first), after ChatWait; an extended
// local key gives 0 and its scan code is dropped.
std::uint8_t WaitKeyFromEitherSide(DoorContext& door);

// The minute tick alone: does its work only when the minute changed since
// the last one seen; true then.
bool MinuteTick(DoorContext& door);

// The clock ("@T") and chat timer ("@C") at their configured places on both
// screens; the cursor goes back where it was.
void ShowClockAndTimer(DoorContext& door);

}  // namespace vel::door::chat
