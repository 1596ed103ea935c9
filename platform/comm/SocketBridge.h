#pragma once
// For a BBS whose door module offers a door only a local port to connect
// to (it relays the caller through that connection): the connection is
// made, put on descriptor 3 and the door started in this process's place,
// with the socket as its caller's line.

#include <string>
#include <vector>

#include "platform/Termination.h"

namespace vel::platform::comm {

// Connects to 127.0.0.1:tcp_port and runs `command` (argument vector,
// looked for in PATH) with the connection as descriptor 3. Returns only
// when that fails, with the reason. A connect that a signal interrupts is
// made again unless termination (the program's) has been asked for.
std::string ConnectAndRun(int tcp_port, const std::vector<std::string>& command,
                          const Termination& termination);

}  // namespace vel::platform::comm
