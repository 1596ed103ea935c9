#pragma once
// The BBS's drop files: DORINFO1.DEF, DOOR.SYS or DOOR32.SYS (chosen by the
// configuration's dropFileType) and, for RemoteAccess, EXITINFO.BBS, which the
// door keeps open and writes back; UserOn.BBS; the local test caller.

#include <string>
#include <vector>

#include "door/base/Session.h"
#include "platform/CommPort.h"
#include "platform/Files.h"

namespace vel::door {

struct DoorContext;

enum class DropFileType : std::uint8_t { kDorinfo = 1, kDoorSys = 2, kDoor32Sys = 3 };

// The text drop files, one function per format, from the file's lines. Lines
// past the end read as empty; a number line without a number keeps the field's
// value (minutesLeft should hold the fallback allowance before the call).
void ReadDorinfoLines(const std::vector<std::string>& lines, CallerInfo& caller);
void ReadDoorSysLines(const std::vector<std::string>& lines, bool aliasUsage, CallerInfo& caller);
// DOOR32.SYS also says how the caller is connected; that goes into
// `connection` unless a command-line switch already chose it.
void ReadDoor32Lines(const std::vector<std::string>& lines, bool aliasUsage, CallerInfo& caller,
                     platform::ConnectionRequest& connection, bool keepConnectionKind);

// Minutes left when a drop file gives no number for them.
inline constexpr std::int16_t kFallbackMinutesLeft = 60;
// Line speed for a remote caller whose drop file says 0 or nothing.
inline constexpr const char* kFallbackRemoteSpeed = "38400";

// `dropDirectory`: the /D: path as the BBS wrote it (as_given, not
// upper-cased) when it names a directory, else the drop path.
std::string ChooseDropDirectory(const platform::FileSystem& files, const std::string& drop_path,
                                const std::string& as_given);

// Start-up: the existence checks (exit code 5 with their messages) and the
// text drop file. Nothing is read in local mode.
void ReadDropFiles(DoorContext& door);
// Start-up, RemoteAccess and not local: EXITINFO.BBS is opened and kept open;
// a file shorter than a record ends the session with code 8.
void ReadExitInfoFile(DoorContext& door);

// After the drop files: a caller on port 0 is at the BBS's own keyboard, and
// the speed text says so ("0 BPS", or "0" for RemoteAccess, whatever
// EXITINFO.BBS holds).
void SetLocalPortSpeed(DoorContext& door);
// The caller of a local test run.
void FillLocalCaller(DoorContext& door);
// Sets the wants-chat bit of UserOn.BBS's first record (RemoteAccess, not local).
void MarkWantsChat(DoorContext& door);

// "John Smith" from "JOHN SMITH": lower case, each word's first letter upper.
std::string CapitalisedWords(std::string_view text);

// The request for opening the caller's line, with the port and speed of the call.
platform::ConnectionRequest LineRequest(const SessionState& state);

}  // namespace vel::door
