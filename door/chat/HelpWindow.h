#pragma once
// The SysOp help window of the two-window chats (F1): a window of the SysOp
// keys on the local screen, held until the SysOp presses ESC. The minute
// tick goes on meanwhile, but the caller's time does not run out while it
// is open.

namespace vel::door {
struct DoorContext;
}

namespace vel::door::chat {

// Once ESC has closed it, the chat is drawn again.
void RunHelpWindow(DoorContext& door);

}  // namespace vel::door::chat
