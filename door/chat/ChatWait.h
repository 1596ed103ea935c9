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
