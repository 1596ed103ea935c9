#pragma once
// CTRL-L in a chat window: the macros open to the caller, a page of 15 at a
// time, and (where the SysOp allows it) the definition of a new macro, which
// is stored in Macro.Cfg at once.

#include <cstdint>

#include "door/chat/ChatWait.h"

namespace vel::door {
struct DoorContext;
}

namespace vel::door::chat {

// Returns kRedrawChat, for the chat to draw its screen again; with macro
// listing switched off it shows nothing and returns 0. view: what the chat
// under it shows (the status bar's mode meanwhile, whether a chat screen file
// stays under the listing).
std::uint8_t RunMacroListing(DoorContext& door, ChatView view);

}  // namespace vel::door::chat
