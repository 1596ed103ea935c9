#pragma once
// From the door's start to the chat: the page header, the rules, the reason,
// the page with its tune, and every outcome but an answered page.

namespace vel::door {

struct DoorContext;

// Returns only when the SysOp answered the page (sysopChatName may then
// name a co-SysOp); every other outcome ends the call.
void RunPagingSequence(DoorContext& door);

}  // namespace vel::door
