#pragma once
// The answers paging waits for from either side: Y or N, Enter, any key.
// The carrier is watched while they wait; the wait blocks on the host until
// a key, a byte from the caller or a hang-up arrives.

#include <cstdint>

namespace vel::door {

struct DoorContext;

struct PageKey {
  bool local = false;     // from the SysOp's keyboard
  bool extended = false;  // code is a scan code
  std::uint8_t code = 0;
};

// The next key from either side; a lost carrier ends the call (exit 7).
PageKey WaitForPageKey(DoorContext& door);
// 'Y' or 'N' in either case; every other key is ignored.
char WaitForYesNo(DoorContext& door);
// Enter from either side.
void WaitForEnter(DoorContext& door);

}  // namespace vel::door
