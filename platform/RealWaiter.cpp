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

namespace vel::platform {
namespace {

void DrainWakeups(int fd) {
  std::array<char, 64> buffer;
  while (read(fd, buffer.data(), buffer.size()) > 0) {
  }
}

}  // namespace

void RealWaiter::WaitForInput(std::int64_t max_ms) {
  const std::int64_t end_ms = clock_.MonotonicMs() + std::max<std::int64_t>(max_ms, 0);
  for (;;) {
    keyboard_.Poll();
    if (keyboard_.KeyPressed()) return;
    const std::int64_t now_ms = clock_.MonotonicMs();
    if (now_ms >= end_ms) return;
    std::int64_t timeout_ms = end_ms - now_ms;
    if (const auto deadline = keyboard_.deadline_ms()) {
      timeout_ms = std::clamp<std::int64_t>(*deadline - now_ms, 0, timeout_ms);
    }

    std::array<pollfd, 3> fds{};
    nfds_t count = 0;
    auto watch = [&](int fd) {
      if (fd < 0) return -1;
      fds[count] = pollfd{fd, POLLIN, 0};
      return static_cast<int>(count++);
    };
    watch(keyboard_.WaitHandle());
    const int connection_slot = watch(connection_);
    const int signal_slot = watch(TerminationWaitHandle());

    const int ready = poll(fds.data(), count, static_cast<int>(std::min<std::int64_t>(timeout_ms, INT_MAX)));
    if (ready < 0) {
      if (errno == EINTR) continue;
      throw RunTimeError(doserr::kDiskReadError, "poll failed");
    }
    if (signal_slot >= 0 && fds[signal_slot].revents != 0) {
      DrainWakeups(fds[signal_slot].fd);
      return;
    }
    if (connection_slot >= 0 && fds[connection_slot].revents != 0) return;
    // Keyboard bytes or a passed deadline: Poll decides at the top of the loop.
  }
}

}  // namespace vel::platform
