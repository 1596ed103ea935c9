/*
 * Opens a listening IPv4 loopback socket, waits for callers and wraps each in an object that
 * closes it. The listener and its accepted sockets refer to the same Termination without owning
 * it, so it must outlive them all.
 */
#include "platform/comm/LoopbackListener.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstring>

#include "platform/SystemCalls.h"

namespace vel::platform::comm {

// A moved-from socket holds -1, so the descriptor is closed only once.
AcceptedSocket::~AcceptedSocket() {
  if (fd_ >= 0) ::close(fd_);
}

void AcceptedSocket::Send(std::string_view bytes) const {
  while (!bytes.empty()) {
    const ssize_t n = RetryInterrupted(*termination_,
                                       [&] { return ::send(fd_, bytes.data(), bytes.size(), MSG_NOSIGNAL); });
    // MSG_NOSIGNAL turns a vanished caller into an error here instead of a SIGPIPE; the unsent
    // rest is dropped without a report.
    if (n <= 0) return;
    // send may take only a part: after 4 of 10 bytes the loop goes on with the other 6.
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::unique_ptr<LoopbackListener> LoopbackListener::Listen(int tcp_port, const Termination& termination,
                                                           std::string& why_not) {
  const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  if (fd < 0) {
    why_not = std::string("socket: ") + std::strerror(errno);
    return nullptr;
  }
  // Owns fd from here on, so the failure return below closes it through the destructor.
  std::unique_ptr<LoopbackListener> listener(new LoopbackListener(fd, termination));
  const int on = 1;
  ::setsockopt(fd, SOL_SOCKET, SO_REUSEADDR, &on, sizeof on);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(tcp_port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
    why_not = "cannot listen on 127.0.0.1:" + std::to_string(tcp_port) + ": " + std::strerror(errno);
    return nullptr;
  }
  return listener;
}

LoopbackListener::~LoopbackListener() { ::close(fd_); }

AcceptedSocket LoopbackListener::Accept(std::string& why_not) {
  // Without close-on-exec: the door inherits this descriptor.
  const int fd = RetryInterrupted(termination_, [&] { return ::accept(fd_, nullptr, nullptr); });
  // The returned socket then holds -1, which valid() reports.
  if (fd < 0) why_not = std::string("accept: ") + std::strerror(errno);
  return AcceptedSocket(fd, termination_);
}

}  // namespace vel::platform::comm
