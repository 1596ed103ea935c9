#pragma once
// A TCP listener on 127.0.0.1 for the loopback door host (tools/): it
// accepts one caller at a time as a socket that a child program inherits,
// the way a BBS hands its caller's socket to a door.

#include <memory>
#include <string>
#include <string_view>

#include "platform/Termination.h"

namespace vel::platform::comm {

// A caller's socket, closed when the object goes.
class AcceptedSocket {
 public:
  AcceptedSocket(int fd, const Termination& termination) : fd_(fd), termination_(&termination) {}
  AcceptedSocket(AcceptedSocket&& other) noexcept : fd_(other.fd_), termination_(other.termination_) {
    other.fd_ = -1;
  }
  AcceptedSocket& operator=(AcceptedSocket&&) = delete;
  AcceptedSocket(const AcceptedSocket&) = delete;
  AcceptedSocket& operator=(const AcceptedSocket&) = delete;
  ~AcceptedSocket();

  // The descriptor, also the number a child that inherits it sees.
  int handle() const { return fd_; }
  bool valid() const { return fd_ >= 0; }
  // Sends all of it, or what the caller takes before it goes (or before
  // the program is asked to end).
  void Send(std::string_view bytes) const;

 private:
  int fd_;
  const Termination* termination_;
};

class LoopbackListener {
 public:
  // Listening on 127.0.0.1:tcp_port, or null with the reason in why_not. A
  // wait for a caller or a send to him that a signal interrupts goes on
  // unless termination (the program's) has been asked for.
  static std::unique_ptr<LoopbackListener> Listen(int tcp_port, const Termination& termination,
                                                  std::string& why_not);
  ~LoopbackListener();
  LoopbackListener(const LoopbackListener&) = delete;
  LoopbackListener& operator=(const LoopbackListener&) = delete;

  // The next caller, inherited by child programs (no close-on-exec); an
  // invalid socket with the reason in why_not when accepting fails.
  AcceptedSocket Accept(std::string& why_not);

 private:
  LoopbackListener(int fd, const Termination& termination) : fd_(fd), termination_(termination) {}
  int fd_;
  const Termination& termination_;
};

}  // namespace vel::platform::comm
