/*
 * Opens files through Win32 and reports failures as DOS error numbers. OpenDiskFile gives a
 * run-time descriptor that owns the handle, HandleOf goes back from descriptor to handle, and
 * LookAt opens a path briefly to tell what is there.
 */
#include "platform/win32/Win32Handles.h"

#include <windows.h>
#include <fcntl.h>
#include <io.h>

#include "platform/DosErrors.h"
#include "platform/win32/Win32Text.h"

namespace vel::platform::win32 {

namespace {

constexpr DWORD kShareAll = FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE;

}  // namespace

int OpenDiskFile(const std::string& host_path, unsigned long access, unsigned long disposition,
                 int& dos_error) {
  HANDLE handle = ::CreateFileW(Widen(host_path).c_str(), access, kShareAll, nullptr, disposition,
                                FILE_ATTRIBUTE_NORMAL, nullptr);
  if (handle == INVALID_HANDLE_VALUE) {
    dos_error = DosErrorOfWin32(::GetLastError());
    return -1;
  }
  // A directory already fails in CreateFileW, which needs backup semantics for one; devices and
  // pipes do open, and are turned away here.
  if (::GetFileType(handle) != FILE_TYPE_DISK) {
    ::CloseHandle(handle);
    dos_error = doserr::kAccessDenied;
    ::SetLastError(ERROR_BAD_FILE_TYPE);
    return -1;
  }
  // On success the descriptor owns the handle, so closing the descriptor closes both; on failure
  // the handle is still ours to close.
  const int fd = ::_open_osfhandle(reinterpret_cast<intptr_t>(handle), _O_BINARY);
  if (fd < 0) {
    ::CloseHandle(handle);
    dos_error = doserr::kTooManyOpenFiles;
    return -1;
  }
  dos_error = 0;
  return fd;
}

void* HandleOf(int fd) { return reinterpret_cast<HANDLE>(::_get_osfhandle(fd)); }

PathKind LookAt(const std::string& host_path) {
  // Backup semantics open directories too; no access right is needed to
  // read the attributes.
  HANDLE handle = ::CreateFileW(Widen(host_path).c_str(), FILE_READ_ATTRIBUTES, kShareAll, nullptr,
                                OPEN_EXISTING, FILE_FLAG_BACKUP_SEMANTICS, nullptr);
  // Any failed open, not only a missing path, reads as not existing.
  if (handle == INVALID_HANDLE_VALUE) return {};
  PathKind kind;
  kind.exists = true;
  BY_HANDLE_FILE_INFORMATION info{};
  if (::GetFileInformationByHandle(handle, &info)) {
    kind.directory = (info.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
    kind.disk_file = !kind.directory && ::GetFileType(handle) == FILE_TYPE_DISK;
    // Widened before the shift, since a DWORD has only 32 bits: high 1 and low 5 give 4294967301.
    kind.size = (static_cast<unsigned long long>(info.nFileSizeHigh) << 32) | info.nFileSizeLow;
  }
  ::CloseHandle(handle);
  return kind;
}

}  // namespace vel::platform::win32
