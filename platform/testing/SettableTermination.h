#pragma once
// The BBS's SIGTERM as a test asks for it outside a scenario's time line (a
// real line, a console endpoint, a file system): a flag, set from any
// thread, and a descriptor that then wakes a poll, as the signal pipe does.

#include <atomic>

#include "platform/Termination.h"

namespace vel::platform::testing {

class SettableTermination final : public Termination {
 public:
  SettableTermination();
  ~SettableTermination() override;
  SettableTermination(const SettableTermination&) = delete;
  SettableTermination& operator=(const SettableTermination&) = delete;

  void Request();
  bool Requested() const override { return requested_; }
  int wait_handle() const override { return wake_[0]; }

 private:
  std::atomic<bool> requested_{false};
  int wake_[2] = {-1, -1};
};

}  // namespace vel::platform::testing
