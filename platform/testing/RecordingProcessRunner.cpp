#include "platform/testing/RecordingProcessRunner.h"

namespace vel::platform::testing {

void RecordingProcessRunner::Script(ProcessResult result, Child child) {
  responses_.push_back(Response{result, std::move(child)});
}

void RecordingProcessRunner::ScriptNotFound() { Script(ProcessResult{false, 0, 2}); }

ProcessResult RecordingProcessRunner::Run(const ChildProgram& program) {
  calls_.push_back(Call{program.argv, program.working_dir, program.console, program.line,
                        program.withheld_fds, program.announcement});
  if (responses_.empty()) return ProcessResult{true, 0};
  Response response = std::move(responses_.front());
  responses_.pop_front();
  if (response.child) response.child(calls_.back());
  return response.result;
}

}  // namespace vel::platform::testing
