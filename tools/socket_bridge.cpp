// velmora-socket-bridge: the door for a BBS whose door module runs a door on
// a local port it names (the door connects; the BBS relays the caller, its
// telnet already handled). The door runs with that connection as its
// caller's line, /H:3 /R; it sees the caller hang up when the BBS closes the
// connection, which a pseudo-terminal the BBS keeps open would hide.
//
//   velmora-socket-bridge PORT [-- DOOR [ARGS...]]

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>
#include <vector>

#include "platform/OwnProgram.h"
#include "platform/comm/SocketBridge.h"
#include "platform/terminal/TerminalText.h"

int main(int argc, char** argv) {
  const int port = argc > 1 ? std::atoi(argv[1]) : 0;
  if (port <= 0 || port > 65535 || (argc > 2 && std::string_view(argv[2]) != "--")) {
    std::cerr << "usage: velmora-socket-bridge PORT [-- DOOR [ARGS...]]\n";
    return 2;
  }
  std::vector<std::string> command(argv + std::min(argc, 3), argv + argc);
  // Installed, the door is beside the bridge; in the build tree, where it was built.
  if (command.empty())
    command.emplace_back(vel::platform::ProgramBesideOwn("Velmora").value_or(VELMORA_DOOR_PROGRAM));
  command.emplace_back("/H:3");
  command.emplace_back("/R");
  // Nothing but a signal that ends it at once stops the bridge before the door runs.
  const std::string why = vel::platform::comm::ConnectAndRun(port, command, vel::platform::kNoTermination);
  std::cerr << "velmora-socket-bridge: " << vel::platform::terminal::Utf8TerminalText(why) << "\n";
  return 1;
}
