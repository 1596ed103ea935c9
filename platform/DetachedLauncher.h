#pragma once
// Starting a program that the door does not wait for (the SysOp's page
// notification): an argument vector, never a shell; standard input, output
// and error on /dev/null and no other descriptor of the door (the caller's
// socket least of all) inherited. Finished children are collected at the
// next launch and when the launcher goes, never waited for.

#include <string>
#include <vector>

#include <sys/types.h>

namespace vel::platform {

class DetachedLauncher {
 public:
  DetachedLauncher() = default;
  ~DetachedLauncher();
  DetachedLauncher(const DetachedLauncher&) = delete;
  DetachedLauncher& operator=(const DetachedLauncher&) = delete;

  // False when the program could not be started (not found, not executable).
  // A name without a "/" is looked for along PATH.
  bool Launch(const std::vector<std::string>& argv);

 private:
  void Collect();
  std::vector<pid_t> running_;
};

}  // namespace vel::platform
