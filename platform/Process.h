#pragma once
// Running a child program while the door keeps running: an argument vector
// (never a shell string), the terminal handed to the child and taken back,
// and the child's exit code.

#include <string>
#include <vector>

namespace vel::platform {

struct ProcessResult {
  bool started = false;  // false: the program could not be run
  int exit_code = 0;
};

class ProcessRunner {
 public:
  virtual ~ProcessRunner() = default;
  virtual ProcessResult Run(const std::vector<std::string>& argv, const std::string& working_dir) = 0;
};

}  // namespace vel::platform
