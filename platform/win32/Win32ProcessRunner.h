#pragma once
// Child programs on Windows: CreateProcessW with the argument vector quoted
// into one command line (Win32CommandLine.h), the program found as
// CreateProcessW finds it (the program's directory, the current one, the
// system's, then PATH; ".exe" added to a name without an extension), in the
// working directory asked for; the door waits for its exit code. Only the
// handles named are inherited, through an explicit list: the standard ones
// (or the caller's socket in their place), and those the program asks for.
// The SysOp's console goes to the child as it was before the door's full
// screen and comes back drawn afresh.

#include <functional>
#include <string_view>

#include "platform/Process.h"

namespace vel::platform::win32 {

// Whatever holds the SysOp's console while the door runs.
class ConsoleHandover {
 public:
  virtual ~ConsoleHandover() = default;
  // The console as found at start (its own buffer, line input and echo),
  // its keys left to the child; Ctrl-C is the child's.
  virtual void Release() = 0;
  // The door's buffer, modes and keys again, the screen drawn afresh.
  virtual void Reclaim() = 0;
  // Code page 437 text on the released console, with a line end.
  virtual void Announce(std::string_view text) = 0;
};

class Win32ProcessRunner final : public ProcessRunner {
 public:
  // console may be null (no console: nothing to hand over). before_child
  // runs before each child starts (the caller's line sends what it gathered).
  explicit Win32ProcessRunner(ConsoleHandover* console, std::function<void()> before_child = {})
      : console_(console), before_child_(std::move(before_child)) {}
  using ProcessRunner::Run;
  ProcessResult Run(const ChildProgram& program) override;
  bool HasSysopTerminal() const override { return console_ != nullptr; }

 private:
  ConsoleHandover* console_;
  std::function<void()> before_child_;
};

}  // namespace vel::platform::win32
