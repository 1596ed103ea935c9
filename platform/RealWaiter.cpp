#include "platform/RealWaiter.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <climits>

#include "platform/Clock.h"
#include "platform/RunTimeError.h"
#include "platform/Signals.h"
#include "platform/SystemCalls.h"

namespace vel::platform {
namespace {

// The poll's first slots: the termination, the resize and the stop.
constexpr std::size_t kSignalSlots = 3;

// The pipe is non-blocking, so read fails once it is empty and ends the loop. Bytes left behind
// would wake the next wait too.
void DrainWakeups(int fd) {
  std::array<char, 64> buffer;
  while (read(fd, buffer.data(), buffer.size()) > 0) {
  }
}

// A signal the handler noted (take), answered by `action` with its wake-up
// on `handle` drained; whether there was one.
bool Answered(bool (*take)(), int handle, const std::function<void()>& action) {
  if (!action || !take()) return false;
  DrainWakeups(handle);
  action();
  return true;
}

}  // namespace

void RealWaiter::Watch(WaitSource& source) { sources_.Watch(source); }

void RealWaiter::Unwatch(WaitSource& source) { sources_.Unwatch(source); }

void RealWaiter::BeforeBlocking() { sources_.BeforeUnwatchedBlock(); }

bool RealWaiter::FollowResize() { return Answered(TakeResizeNotice, ResizeWaitHandle(), on_resize_); }

bool RealWaiter::StopIfAsked() { return Answered(TakeStopRequest, StopWaitHandle(), on_stop_); }

void RealWaiter::AnswerSignals() {
  FollowResize();
  StopIfAsked();
}

void RealWaiter::WaitForInput(std::int64_t max_ms) {
  // A wait that does not block (a look for a key) sees no handle: a resize
  // or a stop that came meanwhile is answered here all the same.
  AnswerSignals();
  const std::int64_t end_ms = clock_.MonotonicMs() + std::max<std::int64_t>(max_ms, 0);
  std::vector<pollfd> fds;
  const int termination_fd = termination_.wait_handle();
  std::size_t keyboard_handles = keyboard_.WaitHandles().size();
  std::vector<int> ready_keyboard_fds;
  if (max_ms <= 0) {
    // No time to block: the keyboards look themselves, once.
    keyboard_.Poll();
  } else {
    // Nothing looked at yet: what is due (an ESC's deadline) is taken, and
    // what waits on a handle makes the poll below return at once.
    keyboard_.TakeReady({});
  }
  for (;;) {
    if (keyboard_.KeyPressed()) return;
    const std::vector<int> keyboard_fds = keyboard_.WaitHandles();
    // A keyboard that closed (its terminal gone) has nothing more to wake
    // the wait with: the program decides whether it goes on without it.
    if (keyboard_fds.size() < keyboard_handles) return;
    keyboard_handles = keyboard_fds.size();
    const std::int64_t now_ms = clock_.MonotonicMs();
    if (now_ms >= end_ms) return;
    std::int64_t timeout_ms = end_ms - now_ms;
    if (const auto deadline = keyboard_.deadline_ms()) {
      timeout_ms = std::clamp<std::int64_t>(*deadline - now_ms, 0, timeout_ms);
    }
    sources_.BeforeBlocking();

    // Slots: the wake-ups of the termination, the resize and the stop signal
    // first, then each watched source, then the keyboards.
    fds.clear();
    fds.push_back(pollfd{termination_fd, POLLIN, 0});
    fds.push_back(pollfd{on_resize_ ? ResizeWaitHandle() : -1, POLLIN, 0});
    fds.push_back(pollfd{on_stop_ ? StopWaitHandle() : -1, POLLIN, 0});
    const std::vector<WaitSource*> watched = sources_.list();
    for (const WaitSource* source : watched) fds.push_back(pollfd{source->WaitHandle(), POLLIN, 0});
    for (int fd : keyboard_fds) fds.push_back(pollfd{fd, POLLIN, 0});
    // poll() passes over the negative descriptors.

    // A signal ends the poll as if nothing were ready: the loop looks again.
    const int ready =
        PollReady(fds.data(), fds.size(), static_cast<int>(std::min<std::int64_t>(timeout_ms, INT_MAX)));
    if (ready < 0) throw RunTimeError(doserr::kDiskReadError, "poll failed");
    if (fds[0].fd >= 0 && fds[0].revents != 0) {
      DrainWakeups(fds[0].fd);
      return;
    }
    // A wake-up whose signal is not noted any more was answered already.
    if (fds[1].fd >= 0 && fds[1].revents != 0 && !FollowResize()) DrainWakeups(fds[1].fd);
    if (fds[2].fd >= 0 && fds[2].revents != 0 && !StopIfAsked()) DrainWakeups(fds[2].fd);
    bool input = false;
    for (std::size_t i = 0; i < watched.size(); ++i) {
      // A source may have been unwatched by another one's OnReadable.
      if (!sources_.Has(*watched[i])) continue;
      if (fds[i + kSignalSlots].revents == 0) {
        watched[i]->OnQuiet();
      } else if (watched[i]->OnReadable()) {
        input = true;
      }
    }
    // The keyboards are told which of their handles were ready, so that
    // none of them looks again; whether a whole key came is decided at the
    // top of the loop.
    ready_keyboard_fds.clear();
    for (std::size_t i = 0; i < keyboard_fds.size(); ++i) {
      if (fds[i + kSignalSlots + watched.size()].revents != 0) ready_keyboard_fds.push_back(keyboard_fds[i]);
    }
    keyboard_.TakeReady(ready_keyboard_fds);
    if (input) return;
  }
}

}  // namespace vel::platform
