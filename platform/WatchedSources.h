#pragma once
// The sources a waiter watches, each once, in the order watched: what the
// POSIX and the Windows waiter keep alike.

#include <algorithm>
#include <vector>

#include "platform/Waiter.h"

namespace vel::platform {

class WatchedSources {
 public:
  void Watch(WaitSource& source) {
    if (!Has(source)) sources_.push_back(&source);
  }
  void Unwatch(WaitSource& source) { std::erase(sources_, &source); }
  // Still watched: a source may be unwatched by another one's OnReadable.
  bool Has(const WaitSource& source) const {
    return std::find(sources_.begin(), sources_.end(), &source) != sources_.end();
  }
  // The process is about to block in a wait that watches them.
  void BeforeBlocking() const {
    for (WaitSource* source : sources_) source->BeforeBlocking();
  }
  // The process is about to block without watching them (a sleep, a child).
  void BeforeUnwatchedBlock() const {
    for (WaitSource* source : sources_) source->BeforeUnwatchedBlock();
  }
  // A copy, for a pass that may unwatch some.
  std::vector<WaitSource*> list() const { return sources_; }

 private:
  std::vector<WaitSource*> sources_;
};

}  // namespace vel::platform
