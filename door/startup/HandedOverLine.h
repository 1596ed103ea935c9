#pragma once
// Which line is the caller's when the BBS hands one over. A BBS that runs its
// doors on a pseudo-terminal it relays to the caller writes DOOR32.SYS with
// comm type 0 ("local") for every caller and leaves the caller's socket open
// in the door, its number on line 2. Such a session is the caller's, on
// standard input and output, as with /I: the terminal there is the caller's,
// and none of its keys may be read as the SysOp's. A local drop file whose
// handle is no socket (the SysOp's own local login) stays local.

#include <string>
#include <vector>

#include "common/ConfigRecord.h"
#include "door/base/Session.h"
#include "platform/CommPort.h"
#include "platform/Environment.h"
#include "platform/Files.h"

namespace vel::door {

// After the drop files: DOOR32.SYS said local, no switch chose the line, and
// the handle it names is an open socket.
bool LocalDropFileNamesSocket(const SessionState& state, const ConfigRecord& config,
                              const platform::Connections& connections);

// Before the host is built (it must know whether the terminal on standard
// input and output is the SysOp's): /I, or a local DOOR32.SYS naming an open
// socket. Reads the configuration and DOOR32.SYS as the start-up does; what
// cannot be read leaves the answer to the switches, and the start-up then
// reports it.
bool StdioIsCallersLine(const std::vector<std::string>& args, const platform::Environment& env,
                        const platform::FileSystem& files, const platform::Connections& connections);

}  // namespace vel::door
