#pragma once
// The chat that follows an answered page or a forced chat: the chat line in
// the log, then the layouts (split screen, vertical, line chat) until one of
// them ends the call.

namespace vel::door {

struct DoorContext;

// Never returns: every chat ends the call through EndSession.
[[noreturn]] void RunChat(DoorContext& door);

}  // namespace vel::door
