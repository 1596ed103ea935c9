/*
 * Joins two sockets of this process over loopback TCP, through a listener that lives only as long
 * as the constructor; a failed connect leaves door_ invalid, which connected() reports.
 */
#include "win32/LoopbackPair.h"

namespace vel::platform::win32 {

LoopbackPair::LoopbackPair() {
  const SOCKET listener = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  // The port stays zero, so bind picks a free one and getsockname writes it back for the connect.
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = ::htonl(INADDR_LOOPBACK);
  int size = sizeof address;
  ::bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
  ::listen(listener, 1);
  ::getsockname(listener, reinterpret_cast<sockaddr*>(&address), &size);
  caller_ = ::socket(AF_INET, SOCK_STREAM, IPPROTO_TCP);
  if (::connect(caller_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) {
    door_ = ::accept(listener, nullptr, nullptr);
  }
  ::closesocket(listener);
}

LoopbackPair::~LoopbackPair() {
  CallerHangsUp();
  if (door_ != INVALID_SOCKET) ::closesocket(door_);
}

void LoopbackPair::CallerHangsUp() {
  if (caller_ != INVALID_SOCKET) ::closesocket(caller_);
  // Reset so that the destructor's own call does not close the handle a second time.
  caller_ = INVALID_SOCKET;
}

}  // namespace vel::platform::win32
