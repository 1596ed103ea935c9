// The caller's socket on POSIX.

#include "tests/support/TcpCaller.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace vel::platform::testing {
namespace {

// Port 0 asks bind to let the system choose a free port.
sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

}  // namespace

int FreeLoopbackPort() { return FreeLoopbackPorts(1).front(); }

std::vector<int> FreeLoopbackPorts(int count) {
  std::vector<int> held;
  std::vector<int> ports;
  for (int i = 0; i < count; ++i) {
    const int fd = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = Loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    socklen_t length = sizeof address;
    // Reads back the port the system chose, in network byte order.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    held.push_back(fd);
    ports.push_back(ntohs(address.sin_port));
  }
  // Closed only after the last port is chosen, so no two in the list are equal; from here on
  // another program may take them.
  for (const int fd : held) close(fd);
  return ports;
}

bool TcpCaller::Connect(int port) {
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms_);
  // While the host is not listening yet, a connect on loopback is refused at once, so the attempts
  // repeat every 50 ms until wait_ms_ is up. Each takes a new socket, as one whose connect failed
  // is not reliably usable again.
  while (std::chrono::steady_clock::now() < give_up) {
    // Not inherited by programs a test starts later: a hang-up must reach the door.
    fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    const sockaddr_in address = Loopback(port);
    if (connect(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) return true;
    close(fd_);
    fd_ = -1;
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  return false;
}

bool TcpCaller::ReadSome(int ms) {
  // poll ignores a negative descriptor, so without a connection this waits out ms and returns
  // false.
  pollfd p{fd_, POLLIN, 0};
  if (poll(&p, 1, ms) <= 0) return false;
  char buffer[4096];
  const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
  // Zero means the other end closed the line; callers see the same false as for a timeout.
  if (n <= 0) return false;
  received_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

// MSG_NOSIGNAL keeps a send to a closed line from ending the test program with SIGPIPE.
void TcpCaller::Send(const std::string& text) { send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }

void TcpCaller::Hang() {
  if (fd_ >= 0) close(fd_);
  // Makes a second call harmless, as when the destructor follows an explicit hang-up.
  fd_ = -1;
}

}  // namespace vel::platform::testing
