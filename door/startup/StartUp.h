#pragma once
// The door's start-up, in its fixed order: configuration, command line, drop
// files, control files, log, page tune, macros. Every refusal prints its
// message on the local console and ends the run with its exit code.

#include <string>
#include <vector>

namespace vel::door {

struct DoorContext;
struct SessionState;

void StartUp(DoorContext& door, const std::vector<std::string>& args);

// A socket or standard input/output handed over by the BBS is a remote line
// even when the drop file names port 0 or speed 0.
void SettleHandedOverLine(DoorContext& door);

// Creates the log (with its header) when it does not exist and opens it for
// appending; a failure ends the run with code 4.
void OpenLog(DoorContext& door);

// The macro table's kMacroSlots free slots, when it has none yet. Made when
// Macro.Cfg is read and when the chat starts: a door that only pages carries
// no table.
void MakeMacroTable(SessionState& state);

// The colours and owners of the split-screen windows, from chatInTopWindow.
void AssignChatColours(DoorContext& door);

}  // namespace vel::door
