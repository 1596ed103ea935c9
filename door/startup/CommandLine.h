#pragma once
// The door's command line. Each argument is upper-cased and looked at only
// when it starts with "/" or "-"; its second character picks the switch.
//
//   /F         forced chat          /L        local test session
//   /D:path    drop-file directory  /S        no split-screen layout
//   /N:node    node number          /V        vertical layout
//   /X         ignore RemoteAccess  /A /B /C  chat as co-SysOp 1, 2 or 3
//
// Host switches, for BBS packages of today:
//   /H:n  the caller's connection is the socket descriptor n handed over by
//         the BBS (telnet unless /R)
//   /R    that socket carries raw bytes, no telnet commands
//   /I    standard input and output are the caller's line
//   /U    the caller's terminal speaks UTF-8

#include <string>
#include <vector>

#include "common/ConfigRecord.h"
#include "door/base/Session.h"

namespace vel::door {

struct CommandLineResult {
  // /A, /B or /C named a co-SysOp whose name is empty; parsing stopped there.
  bool blankCoSysop = false;
  // The /D: path as the BBS wrote it, not upper-cased, with its separator.
  std::string dropPathAsGiven;
};

CommandLineResult ParseCommandLine(const std::vector<std::string>& args, const ConfigRecord& config,
                                   SessionState& state);

// /I is on the command line: the program's standard input and output are the
// caller's line, so the SysOp's console must be found elsewhere. Known before
// the host is built.
bool StdioIsCallersLine(const std::vector<std::string>& args);

// A directory with a separator at its end ("C:\RA" gives "C:\RA\"; "" stays "").
std::string WithTrailingSeparator(std::string directory);

}  // namespace vel::door
