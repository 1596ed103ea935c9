#pragma once
// A TCP connection over 127.0.0.1 for tests that need a real socket.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

namespace vel::doorio::testing {

// A TCP connection over loopback: the caller's end, and the door's end as
// accept() gives it. The caller's receive buffer may be made small first.
struct TcpPair {
  int caller = -1;
  int door = -1;
  explicit TcpPair(int caller_receive_buffer = 0) {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    EXPECT_EQ(bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    EXPECT_EQ(listen(listener, 1), 0);
    EXPECT_EQ(getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length), 0);
    caller = socket(AF_INET, SOCK_STREAM, 0);
    if (caller_receive_buffer > 0) {
      setsockopt(caller, SOL_SOCKET, SO_RCVBUF, &caller_receive_buffer, sizeof caller_receive_buffer);
    }
    EXPECT_EQ(connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    door = accept(listener, nullptr, nullptr);
    close(listener);
  }
};

}  // namespace vel::doorio::testing
