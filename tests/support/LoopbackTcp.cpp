/*
 * Builds both ends of a connection in one thread: a temporary listener takes the caller's connect,
 * accept yields the door's end, and the listener is closed.
 */
#include "tests/support/LoopbackTcp.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vel::platform::testing {

LoopbackTcp::LoopbackTcp(int caller_receive_buffer) {
  const int listener = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // The port is left at 0, so bind picks a free one; getsockname writes it into address, which
  // connect then uses.
  if (listener < 0 || bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listener, 1) != 0 ||
      getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length) != 0) {
    if (listener >= 0) close(listener);
    return;
  }
  caller = socket(AF_INET, SOCK_STREAM, 0);
  // The size is set before connect because TCP settles its window scaling during the handshake.
  if (caller_receive_buffer > 0) {
    setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &caller_receive_buffer, sizeof caller_receive_buffer);
  }
  if (connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    // The kernel completes the handshake from the listen queue, so connect returns before accept
    // is called.
    door = accept(listener, nullptr, nullptr);
  }
  close(listener);
  if (door < 0 && caller >= 0) {
    close(caller);
    caller = -1;
  }
}

void LoopbackTcp::CallerSendsAtOnce() const {
  const int on = 1;
  setsockopt(caller, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
}

}  // namespace vel::platform::testing
