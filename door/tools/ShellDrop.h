#pragma once
// ALT-J: the remote-user utility for the caller, or the SysOp's command
// shell where he pressed ALT-J; afterwards the chat is drawn again.

#include <cstdint>

#include "platform/Keyboard.h"

namespace vel::door {

struct DoorContext;

// typed_at: where ALT-J was pressed. Everything runs there or nowhere: the
// utility's question is answered there only, and the SysOp's shell runs on
// the door's own terminal for a key typed on it, or on a pseudo-terminal
// shown on the attached console the key came from, and only there.
// 18 (redraw) after a run; 0 when that terminal cannot show a program (the
// door has no terminal of the SysOp's own, or the console never sent its
// terminal's size): the status bar says so for a moment and nothing runs.
std::uint8_t DropToShell(DoorContext& door, platform::KeySource typed_at);

}  // namespace vel::door
