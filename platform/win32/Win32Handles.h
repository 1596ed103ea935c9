#pragma once
// For platform/win32 only: a File's descriptor is a C run-time descriptor
// over a Win32 file handle, opened with the share modes of DOS's deny-none.

#include <string>

namespace vel::platform::win32 {

// Opens host_path (UTF-8) with the access (GENERIC_READ, GENERIC_WRITE,
// FILE_APPEND_DATA) and creation disposition given, sharing read, write
// and delete with every other program, and only when it is a file on a
// disk: a directory, a device (NUL, CON, COM1) or a pipe is refused as
// access denied. The run-time descriptor in binary mode, or -1 with the
// DOS error in dos_error.
int OpenDiskFile(const std::string& host_path, unsigned long access, unsigned long disposition,
                 int& dos_error);

// The Win32 handle behind a descriptor OpenDiskFile gave.
void* HandleOf(int fd);

// What lies at host_path, following links.
struct PathKind {
  bool exists = false;
  bool directory = false;
  bool disk_file = false;  // a file on a disk, neither a directory nor a device
  unsigned long long size = 0;
};
PathKind LookAt(const std::string& host_path);

}  // namespace vel::platform::win32
