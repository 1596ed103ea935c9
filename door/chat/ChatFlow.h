#pragma once
// The chat that follows an answered page or a forced chat: the chat line in
// the log, then the layouts (split screen, vertical, line chat) until one of
// them ends the call.

#include "door/chat/ChatMemory.h"

namespace vel::door {

struct DoorContext;

// Never returns: every chat ends the call through EndSession. memory: what
// the chat keeps from one layout to the next, held by the call.
[[noreturn]] void RunChat(DoorContext& door, chat::ChatMemory& memory);

}  // namespace vel::door
