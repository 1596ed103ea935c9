#pragma once
// The leave-a-message flow offered after an unanswered page or a page outside
// the paging hours.

namespace vel::door {

struct DoorContext;

// mode 1 asks the caller first; mode 0 follows a Y the caller already gave.
// Ends the run (exit code 6) unless the caller declines in mode 1; then it
// returns.
void LeaveMessage(DoorContext& door, int mode);

}  // namespace vel::door
