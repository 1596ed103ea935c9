#pragma once
// Whether the program has been asked to end: the BBS's SIGHUP or SIGTERM, or
// the SysOp's Ctrl-C at a console program. Programs look at it in their waits
// and end the call as on a lost carrier; the real host answers from the
// signal handlers (Signals.h), the test host from the scenario's script.

namespace vel::platform {

class Termination {
 public:
  virtual ~Termination() = default;
  virtual bool Requested() const = 0;
  // A descriptor that becomes readable once the end is asked for, for a
  // wait in poll() of the program's own; -1 where there is none.
  virtual int wait_handle() const { return -1; }
};

// For what nothing asks to end (a fuzz harness, a benchmark's reader).
class NoTermination final : public Termination {
 public:
  bool Requested() const override { return false; }
};

// The one such termination, for whatever needs a Termination that lives on.
inline const NoTermination kNoTermination;

}  // namespace vel::platform
