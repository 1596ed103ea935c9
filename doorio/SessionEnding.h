#pragma once
// The door's single way out of a session, as the I/O layer's watchdog sees
// it. The door implements it with its EndSession; the layer itself never ends
// the process, so it needs no part of the door.

namespace vel::doorio {

// The codes the watchdog ends a call with; the door's own waits end the same
// events with the same codes, so the BBS learns what happened.
inline constexpr int kCarrierLostExit = 7;
inline constexpr int kTimeUsedUpExit = 9;

class SessionEnding {
 public:
  virtual ~SessionEnding() = default;
  // Ends the run with the exit code; never returns (the door throws its
  // session-end exception, which unwinds to the top of the run).
  [[noreturn]] virtual void EndSession(int exit_code) = 0;
};

}  // namespace vel::doorio
