/*
 * Opens files without getting stuck on FIFOs or devices, turns an interrupted poll into an empty
 * one, and translates errno values into DOS error numbers. The path helpers work on the text
 * alone; the error mapping combines them with a stat of the parent directory.
 */
#include "platform/SystemCalls.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Files.h"

namespace vel::platform {

namespace {

bool IsDirectory(const std::string& host_path) {
  struct stat st {};
  return ::stat(host_path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

}  // namespace

int OpenRegularFile(const std::string& host_path, int flags, const Termination& termination, unsigned mode) {
  struct stat st {};
  // With O_CREAT, open would follow a dangling link and create its target, so a link whose stat
  // fails is refused first.
  if ((flags & O_CREAT) != 0 && ::lstat(host_path.c_str(), &st) == 0 && S_ISLNK(st.st_mode) &&
      ::stat(host_path.c_str(), &st) != 0) {
    errno = EINVAL;
    return -1;
  }
  const int fd = RetryInterrupted(termination, [&] {
    // O_NONBLOCK keeps the open from waiting for a FIFO's other end; it is cleared again once
    // fstat has shown a regular file.
    return ::open(host_path.c_str(), flags | O_NONBLOCK | O_NOCTTY | O_CLOEXEC, static_cast<mode_t>(mode));
  });
  if (fd < 0) {
    // A FIFO that nobody reads, opened for writing.
    if (errno == ENXIO) errno = EINVAL;
    return -1;
  }
  if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
    ::close(fd);
    // Set after close, which may itself change errno.
    errno = EINVAL;
    return -1;
  }
  const int status_flags = ::fcntl(fd, F_GETFL);
  if (status_flags >= 0) ::fcntl(fd, F_SETFL, status_flags & ~O_NONBLOCK);
  return fd;
}

int PollReady(pollfd* fds, std::size_t count, int timeout_ms) {
  const int ready = ::poll(fds, static_cast<nfds_t>(count), timeout_ms);
  if (ready >= 0 || errno != EINTR) return ready;
  // An interrupted poll need not have written revents, so bits left from an earlier round are
  // cleared.
  for (std::size_t i = 0; i < count; ++i) fds[i].revents = 0;
  return 0;
}

std::string ParentOf(const std::string& host_path) {
  auto slash = host_path.find_last_of('/');
  if (slash == std::string::npos) return ".";
  if (slash == 0) return "/";
  return host_path.substr(0, slash);
}

std::string NameOf(const std::string& host_path) {
  auto slash = host_path.find_last_of('/');
  return slash == std::string::npos ? host_path : host_path.substr(slash + 1);
}

int DosErrorOfErrno(int err, const std::string& host_path) {
  switch (err) {
    case ENOENT:
      // For /a/b.txt this is error 2 when /a is a directory and 3 when it is not.
      return IsDirectory(ParentOf(host_path)) ? doserr::kFileNotFound : doserr::kPathNotFound;
    case ENOTDIR:
    case ENAMETOOLONG:
    case ELOOP:
      return doserr::kPathNotFound;
    case EMFILE:
    case ENFILE:
      return doserr::kTooManyOpenFiles;
    case EXDEV:
      return doserr::kNotSameDevice;
    default:
      return doserr::kAccessDenied;
  }
}

}  // namespace vel::platform
