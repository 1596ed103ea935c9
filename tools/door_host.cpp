// velmora-door-host: a loopback BBS for trying the door with any telnet
// client. See the README for the switches.
//
//   velmora-door-host [--port N] [--dir DIR] [--name "Caller Name"]
//                     [--minutes N] [--node N] [--ascii] [--once] [-- DOOR [ARGS...]]

#include <cstdlib>
#include <iostream>
#include <string>
#include <string_view>

#include "platform/OwnProgram.h"
#include "tools/LoopbackDoorHost.h"

namespace {

int Usage() {
  std::cerr << "usage: velmora-door-host [--port N] [--dir DIR] [--name NAME] [--minutes N] [--node N] "
               "[--ascii] [--once]"
               " [-- DOOR [ARGS...]]\n";
  return 2;
}

}  // namespace

int main(int argc, char** argv) {
  vel::tools::DoorHostOptions options;
  int i = 1;
  for (; i < argc; ++i) {
    const std::string_view arg = argv[i];
    const bool has_value = i + 1 < argc;
    if (arg == "--") {
      ++i;
      break;
    } else if (arg == "--once") {
      options.once = true;
    } else if (arg == "--ascii") {
      options.ansi = false;
    } else if (arg == "--port" && has_value) {
      options.tcp_port = std::atoi(argv[++i]);
    } else if (arg == "--dir" && has_value) {
      options.node_dir = argv[++i];
    } else if (arg == "--name" && has_value) {
      options.caller_name = argv[++i];
    } else if (arg == "--minutes" && has_value) {
      options.minutes_left = std::atoi(argv[++i]);
    } else if (arg == "--node" && has_value) {
      options.node = std::atoi(argv[++i]);
    } else {
      return Usage();
    }
  }
  for (; i < argc; ++i) options.door_command.emplace_back(argv[i]);
  // Installed, the door is beside the host; in the build tree, where it was built.
  if (options.door_command.empty())
    options.door_command.emplace_back(
        vel::platform::ProgramBesideOwn("Velmora").value_or(VELMORA_DOOR_PROGRAM));
  if (options.tcp_port <= 0 || options.tcp_port > 65535) return Usage();
  // The host takes no termination signal itself: Ctrl-C or the SysOp's kill
  // ends it at once, and a door already running goes on with its call.
  return vel::tools::RunLoopbackDoorHost(options, vel::platform::kNoTermination, std::cout);
}
