#pragma once
// The files the door exchanges with a message editor in its current
// directory: "MsgInf", which tells the editor who writes to whom about what,
// and the "MSGTMP*" message text files it leaves.

#include <string>
#include <vector>

namespace vel::door {

struct DoorContext;

inline constexpr const char* kMsgInfName = "MsgInf";
// The text file the built-in editor writes, one of the names the posting
// looks for.
inline constexpr const char* kMessageTextName = "MSGTMP";

// The receiver of the caller's message: sysopAlias with aliasUsage, else
// sysopName.
std::string MessageReceiver(const DoorContext& door);

// "MsgInf", created or overwritten: the caller's full name, the receiver,
// the page reason, an empty line and msgAreaName, each ended by CR LF.
void WriteMsgInf(DoorContext& door);

// Message text files left by an earlier call are not this caller's: each is
// moved aside under a name the posting does not pick up, and the log says
// where it went. The names of those that could not be moved, which must not
// be posted either.
std::vector<std::string> KeepLeftoverMessageTexts(DoorContext& door);

}  // namespace vel::door
