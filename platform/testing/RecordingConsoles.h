#pragma once
// The console service of a scenario: where the door would listen, and what it
// tells the consoles.

#include <optional>
#include <string>
#include <vector>

#include "platform/ConsoleService.h"

namespace vel::platform::testing {

class RecordingConsoles final : public ConsoleService {
 public:
  struct Status {
    int node = 0;
    std::string caller_name;
    bool page_waiting = false;
    bool operator==(const Status&) const = default;
  };

  bool Listen(const std::string& path) override {
    path_ = path;
    return listens_;
  }
  // The socket cannot be made (its path is not writable, or a door holds it).
  void RefuseListen() { listens_ = false; }
  void SetStatus(int node, const std::string& caller_name, bool page_waiting) override {
    statuses_.push_back({node, caller_name, page_waiting});
  }
  // A console that can show a program: RunProgram records the program and
  // answers with result.
  void AcceptPrograms(ProcessResult result) { program_result_ = result; }
  bool CanRunProgram() const override { return program_result_.has_value(); }
  ProcessResult RunProgram(const ChildProgram& program) override {
    programs_.push_back(program);
    return program_result_.value_or(ProcessResult{false, 0, 5});
  }

  const std::optional<std::string>& path() const { return path_; }
  const std::vector<Status>& statuses() const { return statuses_; }
  const std::vector<ChildProgram>& programs() const { return programs_; }

 private:
  std::optional<std::string> path_;
  bool listens_ = true;
  std::vector<Status> statuses_;
  std::optional<ProcessResult> program_result_;
  std::vector<ChildProgram> programs_;
};

}  // namespace vel::platform::testing
