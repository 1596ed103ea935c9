#pragma once
// A TCP connection on 127.0.0.1 for the Windows tests of the caller's
// socket: the caller's end and the door's, closed with the object.

// Winsock before windows.h, as its header asks.
#include <winsock2.h>

namespace vel::platform::win32 {

class LoopbackPair {
 public:
  // Winsock must be started.
  LoopbackPair();
  ~LoopbackPair();
  LoopbackPair(const LoopbackPair&) = delete;
  LoopbackPair& operator=(const LoopbackPair&) = delete;

  bool connected() const { return caller_ != INVALID_SOCKET && door_ != INVALID_SOCKET; }
  SOCKET caller() const { return caller_; }
  SOCKET door() const { return door_; }
  void CallerHangsUp();

 private:
  SOCKET caller_ = INVALID_SOCKET;
  SOCKET door_ = INVALID_SOCKET;
};

}  // namespace vel::platform::win32
