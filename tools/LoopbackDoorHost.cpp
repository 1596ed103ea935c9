#include "tools/LoopbackDoorHost.h"

#include <fstream>

#include "platform/Process.h"
#include "platform/comm/LoopbackListener.h"
#include "platform/comm/Utf8Codec.h"
#include "platform/terminal/TerminalText.h"

namespace vel::tools {
namespace {

// Character at a time with the door echoing, as a BBS leaves a telnet
// caller when it hands the socket to a door.
constexpr char kNegotiation[] = {'\xFF', '\xFB', '\x01', '\xFF', '\xFB', '\x03'};

bool WriteDoor32(const DoorHostOptions& options, int handle) {
  // Lower case, as BBSes on Unix write it; the door finds it case-blind.
  std::ofstream out(options.node_dir + "/door32.sys", std::ios::binary | std::ios::trunc);
  for (const std::string& line : Door32Lines(options, handle)) out << line << "\r\n";
  return static_cast<bool>(out);
}

// The door on the host's own terminal; it inherits the caller's socket.
int RunDoor(const DoorHostOptions& options, int handle) {
  platform::ChildProgram door{options.door_command, ""};
  door.argv.push_back("/D:" + options.node_dir);
  door.inherited_fds = {handle};
  const platform::ProcessResult result = platform::MakeStandardIoRunner()->Run(door);
  return result.started ? result.exit_code : 127;
}

// A BBS writes its drop files in the PC's code page; the name given on this
// host's command line is UTF-8.
std::string Cp437Text(const std::string& utf8) {
  std::string cp437;
  platform::comm::Utf8Codec().Decode(
      std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()), cp437);
  return cp437;
}

}  // namespace

std::vector<std::string> Door32Lines(const DoorHostOptions& options, int handle) {
  const std::string name = Cp437Text(options.caller_name);
  return {"2",
          std::to_string(handle),
          "38400",
          "Velmora Door Host",
          "1",
          name,
          name,
          "100",
          std::to_string(options.minutes_left),
          options.ansi ? "1" : "0",
          std::to_string(options.node)};
}

int RunLoopbackDoorHost(const DoorHostOptions& options, const platform::Termination& termination,
                        std::ostream& log) {
  if (options.door_command.empty()) {
    log << "no door to run\n";
    return 2;
  }
  std::string why_not;
  const auto listener = platform::comm::LoopbackListener::Listen(options.tcp_port, termination, why_not);
  if (!listener) {
    log << platform::terminal::Utf8TerminalText(why_not) << "\n";
    return 1;
  }
  while (true) {
    // Again after each call, so the SysOp sees that the host takes the next one.
    log << "Waiting for a caller on 127.0.0.1:" << options.tcp_port << " (telnet 127.0.0.1 "
        << options.tcp_port << ")" << std::endl;
    const platform::comm::AcceptedSocket caller = listener->Accept(why_not);
    if (!caller.valid()) {
      log << platform::terminal::Utf8TerminalText(why_not) << "\n";
      return 1;
    }
    caller.Send(std::string_view(kNegotiation, sizeof kNegotiation));
    if (!WriteDoor32(options, caller.handle())) {
      log << "cannot write " << platform::terminal::Utf8TerminalText(options.node_dir) << "/door32.sys\n";
      return 1;
    }
    // Flushed before the door writes to the same output, so a log file of
    // the host's shows each call in order.
    log << "Caller connected; running the door with handle " << caller.handle() << std::endl;
    const int code = RunDoor(options, caller.handle());
    log << "The door ended with exit code " << code << std::endl;
    caller.Send("\r\nBack at the door host (exit code " + std::to_string(code) + ").\r\n");
    if (options.once) return code;
  }
}

}  // namespace vel::tools
