#pragma once
// The chat with a caller without ANSI graphics: one running text on both
// screens, each character echoed as it is typed, coloured by class on the
// local screen only. No windows, macros, word wrap or minute tick.

namespace vel::door {
struct DoorContext;
}

namespace vel::door::chat {

// Ends the call when the SysOp presses ESC (or through one of his keys).
[[noreturn]] void RunLineChat(DoorContext& door);

}  // namespace vel::door::chat
