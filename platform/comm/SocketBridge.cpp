#include "platform/comm/SocketBridge.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "platform/SystemCalls.h"

namespace vel::platform::comm {
namespace {

// The descriptor number under which the command finds its connection.
constexpr int kDoorSocket = 3;

std::string Reason(const std::string& what) { return what + ": " + std::strerror(errno); }

}  // namespace

std::string ConnectAndRun(int tcp_port, const std::vector<std::string>& command,
                          const Termination& termination) {
  if (command.empty()) return "no door to run";
  int fd = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) return Reason("socket");
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(tcp_port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  const int connected = RetryInterrupted(
      termination, [&] { return connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address); });
  if (connected != 0) {
    // Built before close, which could change the errno it reports.
    const std::string why = Reason("cannot connect to 127.0.0.1:" + std::to_string(tcp_port));
    close(fd);
    return why;
  }
  // dup2 leaves the new descriptor open across exec; an fd that is 3 already only loses its flag.
  if (fd == kDoorSocket) {
    // dup2 onto the same number does nothing and would leave close-on-exec set.
    fcntl(fd, F_SETFD, 0);
  } else {
    if (dup2(fd, kDoorSocket) < 0) return Reason("dup2");
    close(fd);
  }
  std::vector<char*> argv;
  // The pointers refer to the strings in command, which must stay unchanged until the exec; execvp
  // does not write to them.
  for (const std::string& arg : command) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);
  execvp(argv[0], argv.data());
  return Reason("cannot run " + command.front());
}

}  // namespace vel::platform::comm
