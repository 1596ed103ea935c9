#pragma once
// Giving up the processor while nothing is waiting: blocks until the local
// keyboard or one of the watched sources (the caller's line, later an
// attached console's socket) has input, or max_ms have passed. The real host
// blocks in poll(); the test host advances the virtual clock to the next
// scripted event.

#include <cstdint>

namespace vel::platform {

// Something a wait watches besides the keyboard.
class WaitSource {
 public:
  virtual ~WaitSource() = default;
  // A descriptor that becomes readable when the source has input or has hung
  // up (on Windows a waitable handle: platform/win32/Win32WaitHandle.h); -1
  // while there is nothing to watch.
  virtual int WaitHandle() const = 0;
  // The handle became readable. True: the wait ends, the program has
  // something to look at; false: the source dealt with it itself (a console
  // that attaches, say) and the wait goes on.
  virtual bool OnReadable() { return true; }
  // A wait watched the handle and found it quiet: nothing had come when it
  // looked, and anything that comes later makes the next wait see it.
  virtual void OnQuiet() {}
  // The process is about to block (a wait, a sleep, a child program): what
  // the source has gathered for sending goes out now.
  virtual void BeforeBlocking() {}
  // The process is about to block without watching the source (a sleep, a
  // child program): what it gathered goes out, and input may come meanwhile
  // that no wait tells it of.
  virtual void BeforeUnwatchedBlock() { BeforeBlocking(); }
};

class Waiter {
 public:
  virtual ~Waiter() = default;
  virtual void WaitForInput(std::int64_t max_ms) = 0;
  // Watched until Unwatch; the source must outlive its watch. Watching a
  // source twice watches it once.
  virtual void Watch(WaitSource& source) = 0;
  virtual void Unwatch(WaitSource& source) = 0;
};

}  // namespace vel::platform
