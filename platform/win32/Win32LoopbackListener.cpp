// The loopback listener on Windows: Winsock on 127.0.0.1, the accepted
// socket inheritable, so that the door the host starts gets it through its
// explicit handle list.

// Winsock before windows.h, as its header asks.
#include <winsock2.h>

#include <windows.h>
#include <ws2tcpip.h>

#include <cstdint>

#include "platform/comm/LoopbackListener.h"
#include "platform/win32/Win32Text.h"

namespace vel::platform::comm {
namespace {

SOCKET Socket(int handle) { return static_cast<SOCKET>(static_cast<std::uintptr_t>(handle)); }

std::string LastSocketError() {
  return win32::Win32ErrorText(static_cast<unsigned long>(::WSAGetLastError()));
}

}  // namespace

AcceptedSocket::~AcceptedSocket() {
  if (fd_ >= 0) ::closesocket(Socket(fd_));
}

void AcceptedSocket::Send(std::string_view bytes) const {
  while (!bytes.empty()) {
    const int n = ::send(Socket(fd_), bytes.data(), static_cast<int>(bytes.size()), 0);
    if (n <= 0) return;
    bytes.remove_prefix(static_cast<std::size_t>(n));
  }
}

std::unique_ptr<LoopbackListener> LoopbackListener::Listen(int tcp_port, const Termination& termination,
                                                           std::string& why_not) {
  WSADATA data{};
  if (::WSAStartup(MAKEWORD(2, 2), &data) != 0) {
    why_not = "Winsock cannot be started";
    return nullptr;
  }
  // Not inheritable: only the accepted caller goes to the door.
  const SOCKET fd = ::WSASocketW(AF_INET, SOCK_STREAM, IPPROTO_TCP, nullptr, 0, WSA_FLAG_NO_HANDLE_INHERIT);
  if (fd == INVALID_SOCKET) {
    why_not = "socket: " + LastSocketError();
    ::WSACleanup();
    return nullptr;
  }
  std::unique_ptr<LoopbackListener> listener(new LoopbackListener(static_cast<int>(fd), termination));
  // Another program may not take the port over while the host listens.
  const BOOL exclusive = TRUE;
  ::setsockopt(fd, SOL_SOCKET, SO_EXCLUSIVEADDRUSE, reinterpret_cast<const char*>(&exclusive),
               sizeof exclusive);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_port = ::htons(static_cast<std::uint16_t>(tcp_port));
  address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
  if (::bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 || ::listen(fd, 1) != 0) {
    why_not = "cannot listen on 127.0.0.1:" + std::to_string(tcp_port) + ": " + LastSocketError();
    return nullptr;
  }
  return listener;
}

LoopbackListener::~LoopbackListener() {
  ::closesocket(Socket(fd_));
  ::WSACleanup();
}

AcceptedSocket LoopbackListener::Accept(std::string& why_not) {
  const SOCKET fd = ::accept(Socket(fd_), nullptr, nullptr);
  if (fd == INVALID_SOCKET) {
    why_not = "accept: " + LastSocketError();
    return AcceptedSocket(-1, termination_);
  }
  // The door inherits it.
  ::SetHandleInformation(reinterpret_cast<HANDLE>(fd), HANDLE_FLAG_INHERIT, HANDLE_FLAG_INHERIT);
  return AcceptedSocket(static_cast<int>(fd), termination_);
}

}  // namespace vel::platform::comm
