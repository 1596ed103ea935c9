#pragma once
// Child programs in a scenario: nothing is started. Each run is recorded, and
// the test says in advance what each run returns and what the "child" does
// meanwhile (for example write the message file an editor would write).

#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "platform/Process.h"

namespace vel::platform::testing {

class RecordingProcessRunner final : public ProcessRunner {
 public:
  struct Call {
    std::vector<std::string> argv;
    std::string working_dir;
    ChildConsole console = ChildConsole::kDoor;
    ChildLine line;
    std::vector<int> withheld_fds;
    std::string announcement;
  };
  using Child = std::function<void(const Call&)>;

  // The next run (in order) does what child does and returns result. Runs
  // that nothing was scripted for start and end with exit code 0.
  void Script(ProcessResult result, Child child = {});
  // The next run fails to start, as a missing program does.
  void ScriptNotFound();
  // Whether the door has a SysOp's terminal to give a child (it has by default).
  void set_sysop_terminal(bool present) { sysop_terminal_ = present; }

  using ProcessRunner::Run;
  ProcessResult Run(const ChildProgram& program) override;
  bool HasSysopTerminal() const override { return sysop_terminal_; }

  const std::vector<Call>& calls() const { return calls_; }

 private:
  struct Response {
    ProcessResult result;
    Child child;
  };
  std::deque<Response> responses_;
  std::vector<Call> calls_;
  bool sysop_terminal_ = true;
};

}  // namespace vel::platform::testing
