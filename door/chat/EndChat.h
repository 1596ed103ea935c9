#pragma once
// The end of every chat: the thank-you lines on both screens, then the call
// ends with exit 0. And what an ESC from the caller's side may do.

#include <cstdint>
#include <string_view>

#include "door/base/StatusBar.h"

namespace vel::door {
struct DoorContext;
}

namespace vel::door::chat {

// typing: the mode the status bar shows meanwhile.
[[noreturn]] void EndChat(DoorContext& door, TypingMode typing);

// The closing screen file of the two-window chats (ChatClr.Ans, ANSI callers
// only), then EndChat.
[[noreturn]] void CloseTwoWindowChat(DoorContext& door);

// Whether the caller's ESC ends the chat (remote exits allowed, not local mode).
bool CallerMayEscape(const DoorContext& door);
// An ESC in the caller's window: ends the chat when remote exits are allowed
// (never in local mode); otherwise the key becomes 0 and nothing happens.
void CallerEscape(DoorContext& door, std::uint8_t& key, TypingMode typing);

// Text on both screens, each character in its class's fixed colour.
void WriteFixedClassColoured(DoorContext& door, std::string_view text);

}  // namespace vel::door::chat
