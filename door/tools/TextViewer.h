#pragma once
// ALT-T: the SysOp names a plain text file in a local box and the door
// lists it on both screens, page by page, with a More prompt either person
// may answer. Escape characters in the file are shown as "<", so a file can
// never send terminal sequences to the caller.

#include <cstdint>

namespace vel::door {

struct DoorContext;

// Always 18: the chat is drawn again.
std::uint8_t RunTextViewer(DoorContext& door);

}  // namespace vel::door
