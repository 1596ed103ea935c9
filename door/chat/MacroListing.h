#pragma once
// CTRL-L in a chat window: the macros open to the caller, a page of 15 at a
// time, and (where the SysOp allows it) the definition of a new macro, which
// is stored in Macro.Cfg at once.

namespace vel::door {
struct DoorContext;
}

namespace vel::door::chat {

// Leaves CTRL-R in both chat key variables, so the chat draws its screen
// again; with macro listing switched off it shows nothing and leaves 0.
void RunMacroListing(DoorContext& door);

}  // namespace vel::door::chat
