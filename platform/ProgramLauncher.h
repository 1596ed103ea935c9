#pragma once
// Starting a program that the program does not wait for (the SysOp's page
// notification).

#include <string>
#include <vector>

namespace vel::platform {

class ProgramLauncher {
 public:
  virtual ~ProgramLauncher() = default;
  // False when the program could not be started (not found, not executable).
  virtual bool Launch(const std::vector<std::string>& argv) = 0;
};

}  // namespace vel::platform
