#pragma once
// The door's side of the attachable console: the socket of this node opened
// once the node is known, and the consoles told who is calling and whether
// a page waits for the SysOp.

namespace vel::door {

struct DoorContext;

// A door that cannot open its socket (the directory is not writable, or
// others may write to it) says so in its log and runs without; one that finds
// the socket held by another running door says so and takes it over once
// that door has let it go.
void OpenSysopConsole(DoorContext& door);
void TellConsolesPage(DoorContext& door, bool page_waiting);

}  // namespace vel::door
