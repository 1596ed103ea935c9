#pragma once
// The answers paging waits for from either side: Y or N, or Enter.
// The carrier is watched while they wait (a lost one ends the call with 7);
// the wait blocks on the host until a key, a byte from the caller or a
// hang-up arrives.

namespace vel::door {

struct DoorContext;

// 'Y' or 'N' in either case; every other key is ignored.
char WaitForYesNo(DoorContext& door);
// Enter from either side.
void WaitForEnter(DoorContext& door);

}  // namespace vel::door
