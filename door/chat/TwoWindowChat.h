#pragma once
// The two-window chats: the split screen (one window above the other) and
// the vertical layout (one column beside the other). One loop polls the
// local keyboard and the caller; each person's key goes into his window, is
// echoed on both screens, coloured, wrapped and expanded as macros; the
// SysOp's extended keys start his tools.

namespace vel::door {
struct DoorContext;
}

namespace vel::door::chat {

enum class ChatLayout { kSplit, kVertical };

class ChatTranscript;

// Returns only when the SysOp asks for the other layout: the key variable
// of his window then holds 106 (ALT-F3, to vertical) or 105 (ALT-F2, to
// split). Every other way out ends the call. transcript: where each
// completed line goes (none: not kept).
void RunTwoWindowChat(DoorContext& door, ChatLayout layout, ChatTranscript* transcript = nullptr);

}  // namespace vel::door::chat
