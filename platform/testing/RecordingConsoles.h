#pragma once
// The console service of a scenario: where the door would listen, and what it
// tells the consoles.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Clock.h"
#include "platform/ConsoleService.h"

namespace vel::platform::testing {

class RecordingConsoles final : public ConsoleService {
 public:
  explicit RecordingConsoles(const Clock& clock) : clock_(clock) {}
  struct Status {
    int node = 0;
    std::string caller_name;
    bool page_waiting = false;
    bool operator==(const Status&) const = default;
  };

  ConsoleOpening Listen(const std::string& directory, int node) override {
    path_ = directory + "/node" + std::to_string(node) + ".sock";
    ConsoleOpening opening = opening_;
    opening.path = *path_;
    return opening;
  }
  void Release() override {
    if (!released_at_ms_) released_at_ms_ = clock_.MonotonicMs();
  }
  // The socket is held by another running door, or cannot be made (problem).
  void RefuseListen(ConsoleOpening::Outcome outcome, std::string problem = "") {
    opening_.outcome = outcome;
    opening_.problem = std::move(problem);
  }
  // When the door first gave its socket up.
  const std::optional<std::int64_t>& released_at_ms() const { return released_at_ms_; }
  void SetStatus(int node, const std::string& caller_name, bool page_waiting) override {
    statuses_.push_back({node, caller_name, page_waiting});
  }
  void SetActivity(const DoorStatus& status) override { activities_.push_back(status); }
  // That console can show a program: RunProgram there records the program
  // and answers with result.
  void AcceptPrograms(KeySource console, ProcessResult result) { results_[console.console] = result; }
  bool CanRunProgram(KeySource console) const override { return results_.contains(console.console); }
  ProcessResult RunProgram(KeySource console, const ChildProgram& program) override {
    programs_.push_back({console, program});
    const auto it = results_.find(console.console);
    return it == results_.end() ? ProcessResult{false, 0, 5} : it->second;
  }

  void Tone(int) override {}

  struct ProgramRun {
    KeySource console;
    ChildProgram program;
  };

  const std::optional<std::string>& path() const { return path_; }
  const std::vector<Status>& statuses() const { return statuses_; }
  const std::vector<DoorStatus>& activities() const { return activities_; }
  const std::vector<ProgramRun>& programs() const { return programs_; }

 private:
  const Clock& clock_;
  std::optional<std::string> path_;
  ConsoleOpening opening_{ConsoleOpening::Outcome::kListening, "", ""};
  std::optional<std::int64_t> released_at_ms_;
  std::vector<Status> statuses_;
  std::vector<DoorStatus> activities_;
  std::map<std::uint64_t, ProcessResult> results_;
  std::vector<ProgramRun> programs_;
};

}  // namespace vel::platform::testing
