#pragma once
// Being told when the entries of one directory change (a file made, removed
// or renamed there), through a handle that the one wait watches with the
// rest: nothing is asked of the directory until it has changed, so a program
// that waits for a change costs nothing meanwhile.

#include <memory>
#include <string>

#include "platform/Termination.h"
#include "platform/Waiter.h"

namespace vel::platform {

class DirectoryWatch : public WaitSource {
 public:
  // Takes what the system has told of changes, without waiting: true when
  // anything changed since the last look.
  virtual bool TakeChanges() = 0;
  // The directory was removed or moved away: nothing more comes from this
  // watch (told by the TakeChanges that returned true for it).
  virtual bool ended() const = 0;
};

// Null when the directory cannot be watched (it is not there, or the system
// has no more watches to give); why then says so in a sentence. A look at
// the changes that a signal interrupts is made again unless termination
// (the program's) has been asked for.
std::unique_ptr<DirectoryWatch> WatchDirectory(const std::string& directory, const Termination& termination,
                                               std::string& why);

}  // namespace vel::platform
