// The caller's socket on Windows: Winsock, started for each use and ended
// with it.

#include <winsock2.h>
#include <ws2tcpip.h>

#include <chrono>
#include <cstdint>
#include <thread>

#include "tests/support/TcpCaller.h"

namespace vel::platform::testing {
namespace {

sockaddr_in Loopback(int port) {
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = htons(static_cast<std::uint16_t>(port));
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  return address;
}

// Turns the int kept in fd_ back into a handle; callers rule out -1 first.
SOCKET Socket(int fd) { return static_cast<SOCKET>(static_cast<std::uintptr_t>(fd)); }

// Winsock counts its starts, so each success here needs one WSACleanup: FreeLoopbackPorts makes it
// before returning, Connect when it gives up, and Hang for a connection that was made.
bool StartWinsock() {
  WSADATA data{};
  return WSAStartup(MAKEWORD(2, 2), &data) == 0;
}

// Not inherited by programs a test starts later: a hang-up must reach the door.
SOCKET NewSocket() {
  return WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
}

}  // namespace

int FreeLoopbackPort() { return FreeLoopbackPorts(1).front(); }

std::vector<int> FreeLoopbackPorts(int count) {
  // Zeros in the requested number keep the list's length, so FreeLoopbackPort can still take the
  // first entry.
  if (!StartWinsock()) return std::vector<int>(static_cast<std::size_t>(count), 0);
  std::vector<SOCKET> held;
  std::vector<int> ports;
  for (int i = 0; i < count; ++i) {
    const SOCKET fd = NewSocket();
    sockaddr_in address = Loopback(0);
    bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
    int length = sizeof address;
    // bind was given port 0, so the port the system picked has to be read back.
    getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
    held.push_back(fd);
    ports.push_back(ntohs(address.sin_port));
  }
  // All sockets stay bound until the last port is chosen, which keeps the ports different, and
  // they are closed before Winsock is ended.
  for (const SOCKET fd : held) closesocket(fd);
  WSACleanup();
  return ports;
}

bool TcpCaller::Connect(int port) {
  if (!StartWinsock()) return false;
  const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(wait_ms_);
  while (std::chrono::steady_clock::now() < give_up) {
    // A fresh socket for each attempt; a failed one is closed below and the next try follows after
    // 50 ms, until wait_ms_ is up.
    const SOCKET fd = NewSocket();
    const sockaddr_in address = Loopback(port);
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0) {
      // The member is an int on both platforms, so the handle is narrowed here and widened again
      // by Socket. Winsock stays started from here until Hang.
      fd_ = static_cast<int>(fd);
      return true;
    }
    closesocket(fd);
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
  WSACleanup();
  return false;
}

bool TcpCaller::ReadSome(int ms) {
  // Returns at once without a connection, when Winsock may not be started either.
  if (fd_ < 0) return false;
  WSAPOLLFD p{Socket(fd_), POLLRDNORM, 0};
  if (WSAPoll(&p, 1, ms) <= 0) return false;
  char buffer[4096];
  const int n = recv(Socket(fd_), buffer, sizeof buffer, 0);
  // Zero is the other end closing the line, a negative value an error; both end the caller's wait.
  if (n <= 0) return false;
  received_.append(buffer, static_cast<std::size_t>(n));
  return true;
}

void TcpCaller::Send(const std::string& text) {
  if (fd_ >= 0) send(Socket(fd_), text.data(), static_cast<int>(text.size()), 0);
}

void TcpCaller::Hang() {
  // A repeated call, or one without a connection, must stop here: another WSACleanup would undo a
  // start that belongs to some other caller.
  if (fd_ < 0) return;
  closesocket(Socket(fd_));
  fd_ = -1;
  WSACleanup();
}

}  // namespace vel::platform::testing
