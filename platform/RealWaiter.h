#pragma once
// Waiting on the host: one poll() on the SysOp's keyboards, the watched
// sources (the caller's line, an attached console's socket) and the
// termination signals, until input, the time limit, or an ESC's deadline.
// Nothing wakes the process while nothing is due.

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <vector>

#include "platform/Keyboard.h"
#include "platform/Termination.h"
#include "platform/Waiter.h"
#include "platform/WatchedSources.h"

namespace vel::platform {

class Clock;

// A keyboard that can be waited on.
class WaitableKeyboard : public Keyboard {
 public:
  // Takes what has arrived, without waiting: looks at its handles itself.
  void Poll() override = 0;
  // A wait looked at the handles and found these readable (none: it has not
  // looked yet, or a deadline passed): takes what they brought and what is
  // due, and asks no other handle, so a key costs the wait's one look.
  virtual void TakeReady(std::span<const int> ready) {
    static_cast<void>(ready);
    Poll();
  }
  // The descriptors that become readable when keys arrive (none when headless).
  virtual std::vector<int> WaitHandles() const = 0;
  // The time by which Poll must run again even if nothing arrives.
  virtual std::optional<std::int64_t> deadline_ms() const = 0;
};

class RealWaiter final : public Waiter {
 public:
  // `termination` wakes a wait through its handle. `on_resize` runs, within
  // a wait, when the terminal's size has changed; `on_stop`, when the
  // program is asked to stop (it stops there and returns once continued).
  RealWaiter(const Clock& clock, WaitableKeyboard& keyboard, const Termination& termination,
             std::function<void()> on_resize = {}, std::function<void()> on_stop = {})
      : clock_(clock),
        keyboard_(keyboard),
        termination_(termination),
        on_resize_(std::move(on_resize)),
        on_stop_(std::move(on_stop)) {}

  // Returns when a whole key waits, a keyboard has closed (it has fewer
  // handles than before), a watched source has input or a hang-up (and says
  // so), the termination's handle wakes it (once for each time it is woken),
  // or max_ms have passed.
  void WaitForInput(std::int64_t max_ms) override;
  void Watch(WaitSource& source) override;
  void Unwatch(WaitSource& source) override;

  // The process is about to block outside a wait (a sleep, a child program):
  // the watched sources send what they have gathered and know that input may
  // arrive unseen.
  void BeforeBlocking();
  // Follows a resize (on_resize) and makes a stop (on_stop) that came since
  // the last look, as every wait does first; a pause between waits (a
  // tune's note) looks here.
  void AnswerSignals();

 private:
  // Whether there was one to answer.
  bool FollowResize();
  bool StopIfAsked();

  const Clock& clock_;
  WaitableKeyboard& keyboard_;
  const Termination& termination_;
  std::function<void()> on_resize_;
  std::function<void()> on_stop_;
  WatchedSources sources_;
};

}  // namespace vel::platform
