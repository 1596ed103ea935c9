#pragma once
// The door's side of the attachable console: the socket of this node opened
// once the node is known, and the consoles told who is calling and whether
// a page waits for the SysOp.

namespace vel::door {

struct DoorContext;

// A door that cannot open its socket (another door runs on the same node,
// the directory is not writable) says so in its log and runs without.
void OpenSysopConsole(DoorContext& door);
void TellConsolesPage(DoorContext& door, bool page_waiting);

}  // namespace vel::door
