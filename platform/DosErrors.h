#pragma once
// The DOS error numbers, the one table of them: what a failed file operation
// answers (OpenResult, the message writers' statuses) and the number of the
// run-time error report, which is also the program's exit code.

namespace vel::platform {

namespace doserr {
inline constexpr int kInvalidFunction = 1;
inline constexpr int kFileNotFound = 2;
inline constexpr int kPathNotFound = 3;
inline constexpr int kTooManyOpenFiles = 4;
inline constexpr int kAccessDenied = 5;
inline constexpr int kNotEnoughMemory = 8;
inline constexpr int kInvalidFormat = 11;
inline constexpr int kNotSameDevice = 17;
inline constexpr int kLockViolation = 33;
inline constexpr int kSharingBufferExceeded = 36;
inline constexpr int kDiskReadError = 100;
inline constexpr int kDiskWriteError = 101;
inline constexpr int kFileNotOpen = 103;
}  // namespace doserr

// "file access denied" for 5; "I/O error" for a number not in the table.
constexpr const char* DosErrorName(int number) {
  switch (number) {
    case doserr::kInvalidFunction:
      return "invalid function";
    case doserr::kFileNotFound:
      return "file not found";
    case doserr::kPathNotFound:
      return "path not found";
    case doserr::kTooManyOpenFiles:
      return "too many open files";
    case doserr::kAccessDenied:
      return "file access denied";
    case doserr::kNotSameDevice:
      return "not the same device";
    case doserr::kLockViolation:
      return "lock violation";
    case doserr::kSharingBufferExceeded:
      return "sharing buffer exceeded";
    case doserr::kDiskReadError:
      return "disk read error";
    case doserr::kDiskWriteError:
      return "disk write error";
    case doserr::kFileNotOpen:
      return "file not open";
    default:
      return "I/O error";
  }
}

}  // namespace vel::platform
