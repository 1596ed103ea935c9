/*
 * Plays the part of a BBS for one door program: it listens on the loopback address, accepts a
 * caller, writes door32.sys with the socket's descriptor number and runs the door as a child that
 * inherits that socket. The order matters, since the drop file can be written only once the
 * descriptor is known and must be there before the door starts. Callers are served one after
 * another, because the host waits for the door to end before it accepts again.
 */
#include "platform/comm/LoopbackDoorHost.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>

namespace vel::platform::comm {
namespace {

// Character at a time with the door echoing, as a BBS leaves a telnet
// caller when it hands the socket to a door.
constexpr unsigned char kNegotiation[] = {255, 251, 1, 255, 251, 3};

// Owns one descriptor and closes it on every way out of the scope; a negative value, as from a
// failed call, is held but not closed. It cannot be copied, since two owners would close the same
// number twice.
class Descriptor {
 public:
  explicit Descriptor(int fd) : fd_(fd) {}
  ~Descriptor() {
    if (fd_ >= 0) close(fd_);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  int get() const { return fd_; }

 private:
  int fd_;
};

// A send may take only part of the bytes, hence the loop. With MSG_NOSIGNAL a caller who has hung
// up ends the loop with an error instead of raising SIGPIPE in the host.
void SendAll(int fd, const void* bytes, std::size_t size) {
  const auto* at = static_cast<const char*>(bytes);
  while (size > 0) {
    const ssize_t n = send(fd, at, size, MSG_NOSIGNAL);
    if (n <= 0) return;
    at += n;
    size -= static_cast<std::size_t>(n);
  }
}

bool WriteDoor32(const DoorHostOptions& options, int handle) {
  // Lower case, as BBSes on Unix write it; the door finds it case-blind.
  std::ofstream out(options.node_dir + "/door32.sys", std::ios::binary | std::ios::trunc);
  for (const std::string& line : Door32Lines(options, handle)) out << line << "\r\n";
  return static_cast<bool>(out);
}

// Returns the door's exit code, 128 plus the signal number if a signal ended it (137 for signal
// 9), or -1 if no child could be started.
int RunDoor(const DoorHostOptions& options) {
  std::vector<std::string> args = options.door_command;
  args.push_back("/D:" + options.node_dir);
  std::vector<char*> argv;
  // The pointers lead into the strings of args, so args must not change from here until execvp has
  // used them.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  const pid_t child = fork();
  if (child < 0) return -1;
  if (child == 0) {
    execvp(argv[0], argv.data());
    // Reached only when execvp fails. _exit leaves the child without flushing its copy of the
    // parent's buffered output, which would otherwise appear twice.
    _exit(127);
  }
  int status = 0;
  while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

}  // namespace

// The door tells these lines apart by position alone, so none may be dropped or reordered; the
// caller's name fills two of them.
std::vector<std::string> Door32Lines(const DoorHostOptions& options, int handle) {
  return {"2",
          std::to_string(handle),
          "38400",
          "Velmora Door Host",
          "1",
          options.caller_name,
          options.caller_name,
          "100",
          std::to_string(options.minutes_left),
          "1",
          std::to_string(options.node)};
}

int RunLoopbackDoorHost(const DoorHostOptions& options, std::ostream& log) {
  if (options.door_command.empty()) {
    log << "no door to run\n";
    return 2;
  }
  // Close-on-exec keeps the listening socket out of the door, which is to inherit only the
  // caller's.
  Descriptor listener(socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0));
  if (listener.get() < 0) {
    log << "socket: " << std::strerror(errno) << "\n";
    return 1;
  }
  const int on = 1;
  // Lets the host be started again at once while connections of an earlier run still linger in
  // TIME_WAIT on this port.
  setsockopt(listener.get(), SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(options.tcp_port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (bind(listener.get(), reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener.get(), 1) != 0) {
    log << "cannot listen on 127.0.0.1:" << options.tcp_port << ": " << std::strerror(errno) << "\n";
    return 1;
  }
  log << "Waiting for a caller on 127.0.0.1:" << options.tcp_port << " (telnet 127.0.0.1 " << options.tcp_port
      << ")\n";
  while (true) {
    // Without close-on-exec: the door inherits this descriptor.
    Descriptor caller(accept(listener.get(), nullptr, nullptr));
    if (caller.get() < 0) {
      if (errno == EINTR) continue;
      log << "accept: " << std::strerror(errno) << "\n";
      return 1;
    }
    SendAll(caller.get(), kNegotiation, sizeof kNegotiation);
    if (!WriteDoor32(options, caller.get())) {
      log << "cannot write " << options.node_dir << "/door32.sys\n";
      return 1;
    }
    log << "Caller connected; running the door with handle " << caller.get() << "\n";
    const int code = RunDoor(options);
    log << "The door ended with exit code " << code << "\n";
    const std::string goodbye = "\r\nBack at the door host (exit code " + std::to_string(code) + ").\r\n";
    // The host kept its own copy of the descriptor, so the door closing its copy does not end the
    // connection.
    SendAll(caller.get(), goodbye.data(), goodbye.size());
    // Otherwise the caller's socket closes at the end of this pass and the loop waits for the next
    // one.
    if (options.once) return code;
  }
}

}  // namespace vel::platform::comm
