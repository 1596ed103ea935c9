#pragma once
// Real signals for the tests of interrupted calls: SIGUSR1 with a handler
// that does nothing and no SA_RESTART, so that it interrupts a blocking call
// as the termination signals do, sent to a thread until the call is past.

#include <pthread.h>
#include <signal.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace vel::platform::testing {

// The old handling of SIGUSR1 comes back at the end.
class InterruptingSignal {
 public:
  InterruptingSignal() {
    struct sigaction action {};
    action.sa_handler = [](int) {};
    sigemptyset(&action.sa_mask);
    action.sa_flags = 0;
    sigaction(SIGUSR1, &action, &old_);
  }
  ~InterruptingSignal() { sigaction(SIGUSR1, &old_, nullptr); }
  InterruptingSignal(const InterruptingSignal&) = delete;
  InterruptingSignal& operator=(const InterruptingSignal&) = delete;

 private:
  struct sigaction old_ {};
};

// Signals the thread until `done` says it has got past the call that the
// signal is to interrupt; then, or after a time limit, `release` gives the
// call what it waits for. True unless the limit passed.
inline bool SignalUntil(std::thread& thread, const std::atomic<bool>& done,
                        const std::function<void()>& release) {
  const auto limit = std::chrono::steady_clock::now() + std::chrono::seconds(20);
  while (!done.load()) {
    if (std::chrono::steady_clock::now() > limit) {
      release();
      return false;
    }
    pthread_kill(thread.native_handle(), SIGUSR1);
    std::this_thread::yield();
  }
  release();
  return true;
}

}  // namespace vel::platform::testing
