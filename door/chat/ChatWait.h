#pragma once
// The chats' key wait: the door's one wait with the next minute as its
// deadline; until a key comes, the carrier is watched and, once a minute,
// the tick runs (minutes left, chat timer, the split-screen clock, the status
// bar, the end of the caller's time). It never spins.

#include <cstdint>

#include "door/base/StatusBar.h"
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
// What the chat's screen shows while it waits: where the SysOp's keys go
// (the status bar's mode, drawn again when an idle warning is taken back),
// whether the help window is up over it, whether the split screen's middle
// bar shows the CTRL key line (no clock there then) and whether a chat screen
// file stands in for the frame.
struct ChatView {
  TypingMode typing = TypingMode::kNormal;
  bool helpWindowOpen = false;
  bool middleBarKeys = false;
  bool screenFile = false;
};
ChatKey ChatWait(DoorContext& door, doorio::Listen what, ChatView view);

// A key from either side (the SysOp's first), through ChatWait; an extended
// local key gives 0.
std::uint8_t WaitKeyFromEitherSide(DoorContext& door, ChatView view);

// The minute tick alone: does its work only when the minute changed since
// the last one seen; true then. With the help window up, the clock is not
// drawn over it and the caller's time does not run out.
bool MinuteTick(DoorContext& door, ChatView view);

// The clock ("@T") and chat timer ("@C") at their configured places on both
// screens; the cursor goes back where it was.
void ShowClockAndTimer(DoorContext& door);

}  // namespace vel::door::chat
