#pragma once
// The page itself: the tune plays line by line while the door watches the
// SysOp's keys, the caller's abort key and the countdown.

#include <string_view>

namespace vel::door {

struct DoorContext;

// Plays the tune in a loop until the SysOp answers (C, or 1/2/3 for a
// configured co-SysOp) or aborts (A), the caller aborts (Ctrl-K) or the
// countdown runs out; the outcome is left in answered, pageEndedBySysop and
// callerAborted. S switches the sound. A tune that cannot be opened gives a
// silent page with its countdown.
void PlayPageTune(DoorContext& door, std::string_view path);

}  // namespace vel::door
