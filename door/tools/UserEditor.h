#pragma once
// ALT-E: the online editor of the caller's RemoteAccess user record, on the
// local console only. It works on its own copy of EXITINFO.BBS, read when it
// opens and written back only when the SysOp saves; the caller sees the
// configured one-line notice in the chat and nothing else meanwhile.

#include <cstdint>

namespace vel::door {

struct DoorContext;

// 0 without doing anything in a local session, outside RemoteAccess mode
// or when the drop path holds no EXITINFO.BBS; 18 (redraw) after the editor closes.
std::uint8_t RunUserEditor(DoorContext& door);

}  // namespace vel::door
