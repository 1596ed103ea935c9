#pragma once
// Programs started without waiting, only recorded; a name listed as missing
// cannot be started.

#include <set>
#include <string>
#include <vector>

#include "platform/ProgramLauncher.h"

namespace vel::platform::testing {

class RecordingLauncher final : public ProgramLauncher {
 public:
  bool Launch(const std::vector<std::string>& argv) override {
    if (argv.empty() || missing_.contains(argv.front())) return false;
    launched_.push_back(argv);
    return true;
  }
  void SetMissing(const std::string& program) { missing_.insert(program); }
  const std::vector<std::vector<std::string>>& launched() const { return launched_; }

 private:
  std::set<std::string> missing_;
  std::vector<std::vector<std::string>> launched_;
};

}  // namespace vel::platform::testing
