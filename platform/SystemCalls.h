#pragma once
// Small helpers for the POSIX calls of platform/ (not for use outside it).

#include <cerrno>
#include <cstddef>
#include <optional>
#include <string>

#include "platform/Termination.h"

struct pollfd;

namespace vel::platform {

// Repeats a system call that a signal interrupted (it returned -1 with
// EINTR), unless the program has been asked to end (`termination`, the one
// its host was given): then the call's -1 and EINTR come back, so that
// nothing waits on after the BBS asked the program to end. The only place
// that looks for EINTR.
template <typename Call>
auto RetryInterrupted(const Termination& termination, Call call) -> decltype(call()) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR || termination.Requested()) return result;
  }
}

// For a call that has to finish even once the program is asked to end:
// reaping a child, a grace that is bounded anyway.
template <typename Call>
auto RetryUntilFinished(Call call) -> decltype(call()) {
  return RetryInterrupted(NoTermination{}, call);
}

// A call on a descriptor that may have nothing for the program now (read,
// write, send, recv, accept on a non-blocking descriptor), retried as above:
// its result, or nothing when it would have to wait (EAGAIN, EWOULDBLOCK) or
// a termination request interrupted it; either way the caller's wait comes
// next. A -1 that does come back is a failure with errno set.
template <typename Call>
auto UnlessWouldBlock(const Termination& termination, Call call) -> std::optional<decltype(call())> {
  auto result = RetryInterrupted(termination, call);
  if (result == -1 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR)) return std::nullopt;
  return result;
}

// poll(2) for a caller that loops: an interruption by a signal counts as
// nothing being ready, so the caller works out the time left and looks at
// the termination request itself. The number of ready descriptors, or -1 on
// a failure.
int PollReady(pollfd* fds, std::size_t count, int timeout_ms);

// Opens host_path (flags as for open(2)) only when it is a regular file, or,
// with O_CREAT, when there is nothing of that name yet: a FIFO would block
// the open (and later reads) for as long as nobody writes into it, a device
// such as /dev/zero never ends, and a link that leads nowhere would make a
// file wherever it points. Never waits on a FIFO; an open that a signal
// interrupts is tried again unless `termination` has been requested. The
// descriptor, or -1 with errno set (EINVAL for what is not a regular file).
int OpenRegularFile(const std::string& host_path, int flags, const Termination& termination,
                    unsigned mode = 0666);

// The DOS error number for an errno of a file operation on host_path: a
// missing file (2) is told apart from a missing directory on the way (3).
int DosErrorOfErrno(int err, const std::string& host_path);

// The directory part of a host path ("." for a bare name).
std::string ParentOf(const std::string& host_path);

// The last component of a host path.
std::string NameOf(const std::string& host_path);

}  // namespace vel::platform
