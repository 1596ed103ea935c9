#pragma once
// The real launcher: an argument vector, never a shell; standard input,
// output and error on /dev/null and no other descriptor inherited (the
// caller's socket least of all); its own process group. Finished children
// are collected at the next launch and when the launcher goes, never waited
// for.

#include <vector>

#include "platform/ProgramLauncher.h"

namespace vel::platform {

class DetachedLauncher final : public ProgramLauncher {
 public:
  DetachedLauncher() = default;
  ~DetachedLauncher() override;
  DetachedLauncher(const DetachedLauncher&) = delete;
  DetachedLauncher& operator=(const DetachedLauncher&) = delete;

  // A name without a "/" is looked for along PATH.
  bool Launch(const std::vector<std::string>& argv) override;

 private:
  void Collect();
  std::vector<int> running_;  // process ids
};

}  // namespace vel::platform
