#pragma once
// For a BBS whose door module offers a door only a local port to connect
// to (it relays the caller through that connection): the connection is
// made, put on descriptor 3 and the door started in this process's place,
// with the socket as its caller's line.

#include <string>
#include <vector>

namespace vel::platform::comm {

// Connects to 127.0.0.1:tcp_port and runs `command` (argument vector,
// looked for in PATH) with the connection as descriptor 3. Returns only
// when that fails, with the reason.
std::string ConnectAndRun(int tcp_port, const std::vector<std::string>& command);

}  // namespace vel::platform::comm
