#pragma once
// Child programs on the host: started from an argument vector (found on PATH
// when the name has no slash, never through a shell) in a working directory;
// the door waits for the exit code. The SysOp's terminal goes to the child
// as the shell had it and comes back drawn afresh.

#include <functional>
#include <string_view>

#include "platform/Process.h"

namespace vel::platform {

// Whatever holds the SysOp's terminal while the door runs.
class TerminalHandover {
 public:
  virtual ~TerminalHandover() = default;
  // The terminal as found at start, for the child.
  virtual void Release() = 0;
  // The door's modes and screen again.
  virtual void Reclaim() = 0;
  // The terminal's descriptors, for a child that is given the terminal
  // although the door's own standard input and output go elsewhere.
  virtual int input_fd() const = 0;
  virtual int output_fd() const = 0;
  // Code page 437 text on the released terminal, with a line end.
  virtual void Announce(std::string_view text) = 0;
};

class PosixProcessRunner final : public ProcessRunner {
 public:
  // terminal may be null (headless: there is nothing to hand over).
  // before_child runs before each child starts (the host lets the caller's
  // line send what it gathered, since the door blocks while the child runs).
  explicit PosixProcessRunner(TerminalHandover* terminal, std::function<void()> before_child = {})
      : terminal_(terminal), before_child_(std::move(before_child)) {}
  // A child ended by a signal reports 128 + the signal number, as shells do.
  using ProcessRunner::Run;
  ProcessResult Run(const ChildProgram& program) override { return RunServing(program, {}); }
  ProcessResult RunServing(const ChildProgram& program, const ServedMeanwhile& meanwhile) override;
  bool HasSysopTerminal() const override { return terminal_ != nullptr; }

 private:
  TerminalHandover* terminal_;
  std::function<void()> before_child_;
};

}  // namespace vel::platform
