#pragma once
// A TCP connection over 127.0.0.1 for tests and benchmarks that need a real
// socket: the caller's end, and the door's end as accept() gives it (Nagle's
// algorithm as the kernel sets it, the way a BBS hands a socket over). Both
// stay open until the test closes them or hands them on.

namespace vel::platform::testing {

struct LoopbackTcp {
  int caller = -1;
  int door = -1;
  // caller_receive_buffer > 0: the caller's receive buffer is made that small
  // first, so that a caller who reads nothing fills up quickly. Both ends are
  // -1 when the connection could not be made.
  explicit LoopbackTcp(int caller_receive_buffer = 0);
  // The caller's end sends every write at once (Nagle's algorithm off), as a
  // terminal sends each key.
  void CallerSendsAtOnce() const;
};

}  // namespace vel::platform::testing
