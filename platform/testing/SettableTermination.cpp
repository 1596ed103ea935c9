/*
 * Sets an atomic flag and writes a byte to a pipe whose read end a poll can watch.
 */
#include "platform/testing/SettableTermination.h"

#include <fcntl.h>
#include <unistd.h>

namespace vel::platform::testing {

SettableTermination::SettableTermination() {
  // With -1 in both ends, Request() still sets the flag and skips the write.
  if (pipe2(wake_, O_CLOEXEC | O_NONBLOCK) != 0) wake_[0] = wake_[1] = -1;
}

SettableTermination::~SettableTermination() {
  for (int fd : wake_) {
    if (fd >= 0) close(fd);
  }
}

void SettableTermination::Request() {
  requested_ = true;
  // A full pipe already wakes every poll.
  if (wake_[1] >= 0) [[maybe_unused]]
    const auto written = write(wake_[1], "x", 1);
}

}  // namespace vel::platform::testing
