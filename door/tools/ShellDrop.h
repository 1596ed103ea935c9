#pragma once
// ALT-J: the remote-user utility for the caller, or the SysOp's command
// shell on his own terminal; afterwards the chat is drawn again.

#include <cstdint>

namespace vel::door {

struct DoorContext;

// 18 (redraw) after a run; 0 when the door has no terminal of the SysOp's
// own (a stdio door on the caller's terminal, or a door without any) and no
// attached console that can show one: the status bar says so for a moment
// and nothing runs. Pressed at an attached console, the SysOp's shell runs
// on a pseudo-terminal shown on that console, and only there.
std::uint8_t DropToShell(DoorContext& door);

}  // namespace vel::door
