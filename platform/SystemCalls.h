#pragma once
// Small helpers for the POSIX calls of platform/ (not for use outside it).

#include <cerrno>
#include <string>

#include "platform/Signals.h"

namespace vel::platform {

// Repeats a system call that a signal interrupted (it returned -1 with
// EINTR), unless the signal was a termination request: then the call's -1
// and EINTR come back, so that nothing waits on after the BBS asked the
// program to end.
template <typename Call>
auto RetryInterrupted(Call call) -> decltype(call()) {
  for (;;) {
    auto result = call();
    if (result != -1 || errno != EINTR || TerminationRequested()) return result;
  }
}

// Opens host_path (flags as for open(2)) only when it is a regular file, or,
// with O_CREAT, when there is nothing of that name yet: a FIFO would block
// the open (and later reads) for as long as nobody writes into it, a device
// such as /dev/zero never ends, and a link that leads nowhere would make a
// file wherever it points. Never waits on a FIFO. The descriptor, or -1 with
// errno set (EINVAL for what is not a regular file).
int OpenRegularFile(const std::string& host_path, int flags, unsigned mode = 0666);

// The DOS error number for an errno of a file operation on host_path: a
// missing file (2) is told apart from a missing directory on the way (3).
int DosErrorOfErrno(int err, const std::string& host_path);

// The directory part of a host path ("." for a bare name).
std::string ParentOf(const std::string& host_path);

// The last component of a host path.
std::string NameOf(const std::string& host_path);

}  // namespace vel::platform
