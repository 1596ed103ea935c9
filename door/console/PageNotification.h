#pragma once
// The SysOp's page notification: a command of his own, started without a
// shell and without waiting when a page begins, with the node, the caller's
// name and the page reason as three arguments of their own, so a desktop
// notification, a mail or a chat bot can tell him wherever he is. The
// command comes from VELMORA_PAGE_NOTIFY, else from Velmora.ini's
// page_notify_command, else from the first line of PageNotify.Cmd beside
// Velmora.Cfg. Nothing it does (or fails to do) touches the page.

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace vel::door {

struct DoorContext;

// The command line in words: split at blanks, a "double-quoted" part kept
// together (a program path with blanks in it).
std::vector<std::string> SplitNotificationCommand(std::string_view line);

// The configured command, or nothing.
std::optional<std::string> PageNotificationCommand(DoorContext& door);

void NotifyPage(DoorContext& door);

}  // namespace vel::door
