// The few helpers of platform/SystemCalls.h that the portable sources use
// (the WAV file speaker opens its file through OpenRegularFile).

#include <windows.h>
#include <fcntl.h>

#include <cerrno>

#include "platform/SystemCalls.h"
#include "platform/win32/Win32Handles.h"

namespace vel::platform {

// Splits POSIX open flags into the access and the disposition Win32 wants; a failure comes back as
// a negative descriptor with errno set, as from open().
int OpenRegularFile(const std::string& host_path, int flags, const Termination&, unsigned) {
  DWORD access = 0;
  switch (flags & (O_RDONLY | O_WRONLY | O_RDWR)) {
    case O_WRONLY:
      access = GENERIC_WRITE;
      break;
    case O_RDWR:
      access = GENERIC_READ | GENERIC_WRITE;
      break;
    default:
      access = GENERIC_READ;
      break;
  }
  DWORD disposition = OPEN_EXISTING;
  if ((flags & O_CREAT) != 0) {
    // O_EXCL outranks O_TRUNC here: both together give CREATE_NEW, which fails on an existing file
    // instead of emptying it.
    disposition = (flags & O_EXCL) != 0 ? CREATE_NEW : (flags & O_TRUNC) != 0 ? CREATE_ALWAYS : OPEN_ALWAYS;
  } else if ((flags & O_TRUNC) != 0) {
    disposition = TRUNCATE_EXISTING;
  }
  int dos_error = 0;
  const int fd = win32::OpenDiskFile(host_path, access, disposition, dos_error);
  if (fd < 0) {
    // Read at once, before another call can overwrite the thread's last error; codes outside the
    // three named below become EACCES.
    const DWORD error = ::GetLastError();
    errno = error == ERROR_BAD_FILE_TYPE                                     ? EINVAL
            : error == ERROR_FILE_NOT_FOUND || error == ERROR_PATH_NOT_FOUND ? ENOENT
                                                                             : EACCES;
  }
  return fd;
}

}  // namespace vel::platform
