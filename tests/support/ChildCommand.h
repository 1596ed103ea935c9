#pragma once
// A program's argument and environment vectors, built before the fork that
// starts it: the child of a test with threads may only make system calls
// until it runs the program (another thread may have held the allocator's
// lock at the fork).

#include <string>
#include <utility>
#include <vector>

namespace vel::platform::testing {

class ChildCommand {
 public:
  // The test's environment with `env` set over it.
  ChildCommand(const std::string& program, const std::vector<std::string>& args,
               const std::vector<std::pair<std::string, std::string>>& env);
  ChildCommand(const ChildCommand&) = delete;
  ChildCommand& operator=(const ChildCommand&) = delete;

  const char* program() const { return texts_.front().c_str(); }
  char* const* argv() const { return argv_.data(); }
  char* const* envp() const { return envp_.data(); }

 private:
  std::vector<std::string> texts_;  // the arguments, then the environment's entries
  std::vector<char*> argv_, envp_;
};

}  // namespace vel::platform::testing
