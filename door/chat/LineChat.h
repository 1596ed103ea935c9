#pragma once
// The chat with a caller without ANSI graphics: one running text on both
// screens, each character echoed as it is typed, coloured by class on the
// local screen only. No windows, macros, word wrap or minute tick.

namespace vel::door {
struct DoorContext;
}

namespace vel::door::chat {

class ChatTranscript;

// Ends the call when the SysOp presses ESC (or through one of his keys).
// transcript: where each side's completed lines go (none: not kept).
[[noreturn]] void RunLineChat(DoorContext& door, ChatTranscript* transcript);

}  // namespace vel::door::chat
