#pragma once
// The tools the SysOp starts from a chat. Each returns the key the chat keeps
// in its key variables afterwards: 0 for nothing more to do, 18 (CTRL-R) to
// draw the chat screen again.

#include <cstdint>

namespace vel::door {

struct DoorContext;

std::uint8_t EditCallerRecord(DoorContext& door);  // ALT-E
std::uint8_t ViewTextFile(DoorContext& door);      // ALT-T
std::uint8_t DropToDos(DoorContext& door);         // ALT-J
// ALT-G: split is true from the split-screen chat; the chat simply goes on.
void CaptureChat(DoorContext& door, bool split);

}  // namespace vel::door
