#pragma once
// The two-window chats: the split screen (one window above the other) and
// the vertical layout (one column beside the other). One loop polls the
// local keyboard and the caller; each person's key goes into his window, is
// echoed on both screens, coloured, wrapped and expanded as macros; the
// SysOp's extended keys start his tools.

#include "door/chat/ChatMemory.h"

namespace vel::door {
struct DoorContext;
}

namespace vel::door::chat {

enum class ChatLayout { kSplit, kVertical };

class ChatTranscript;

// Returns only when the SysOp asks for the other layout (ALT-F3 in the split
// screen, ALT-F2 in the vertical one), and returns that layout. Every other
// way out ends the call. memory: what the chat keeps from one layout to the
// next. transcript: where each completed line goes (none: not kept).
ChatLayout RunTwoWindowChat(DoorContext& door, ChatLayout layout, ChatMemory& memory,
                            ChatTranscript* transcript = nullptr);

}  // namespace vel::door::chat
