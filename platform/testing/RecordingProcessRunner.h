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
  };
  using Child = std::function<void(const Call&)>;

  // The next run (in order) does what child does and returns result. Runs
  // that nothing was scripted for start and end with exit code 0.
  void Script(ProcessResult result, Child child = {});
  // The next run fails to start, as a missing program does.
  void ScriptNotFound();

  ProcessResult Run(const std::vector<std::string>& argv, const std::string& working_dir) override;

  const std::vector<Call>& calls() const { return calls_; }

 private:
  struct Response {
    ProcessResult result;
    Child child;
  };
  std::deque<Response> responses_;
  std::vector<Call> calls_;
};

}  // namespace vel::platform::testing
