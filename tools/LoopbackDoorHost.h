#pragma once
// A small BBS stand-in for trying the door as a caller would: it listens on
// 127.0.0.1, accepts a telnet client, writes a DOOR32.SYS naming the accepted
// socket's descriptor, and runs the door with that socket inherited. Any
// telnet client then plays the caller; the door's local console is the
// terminal the host runs in.

#include <ostream>
#include <string>
#include <vector>

#include "platform/Termination.h"

namespace vel::tools {

struct DoorHostOptions {
  int tcp_port = 2323;
  std::string node_dir = ".";             // where DOOR32.SYS goes; the door gets /D: for it
  std::vector<std::string> door_command;  // program and its own arguments
  bool once = false;                      // serve one caller, then end
  std::string caller_name = "Test Caller";
  int minutes_left = 60;
  int node = 1;
  bool ansi = true;  // false: the caller has no ANSI graphics (the door's line chat)
};

// The DOOR32.SYS lines for a telnet caller on `handle`.
std::vector<std::string> Door32Lines(const DoorHostOptions& options, int handle);

// Serves callers one after another; returns a process exit code (the door's
// own when `once`). Progress goes to `log`; termination: the program's, which
// its waits for a caller heed.
int RunLoopbackDoorHost(const DoorHostOptions& options, const platform::Termination& termination,
                        std::ostream& log);

}  // namespace vel::tools
