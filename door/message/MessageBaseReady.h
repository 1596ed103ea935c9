#pragma once
// Whether the configuration lets a caller leave a message.

namespace vel::door {

struct DoorContext;

// A message can be stored: a board or JAM base and a message base path.
bool MessageBaseReady(const DoorContext& door);
// The message offer can be made: the base is ready and the caller has ANSI.
bool MessageOfferPossible(const DoorContext& door);

}  // namespace vel::door
