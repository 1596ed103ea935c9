#pragma once
// The caller types why he wants to chat, on line 10 inside the reason box;
// the SysOp may type too, and has his hot keys (ALT-L, ALT-H, ALT-B, ALT-X).

namespace vel::door {

struct DoorContext;

// Reads one line of at most 78 characters into pageReason; the line ends
// with Enter or by itself at column 80. Scroll Lock sets the page's sound
// (not for a quiet user).
void ReadPageReason(DoorContext& door);

}  // namespace vel::door
