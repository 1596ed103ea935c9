/*
 * Converts strings between UTF-8 and UTF-16 and turns Win32 error codes into DOS numbers or
 * readable text. Each conversion asks the system for the length first, then fills a string of
 * exactly that size. Error text is fetched wide and passed through Narrow, so it comes out as
 * UTF-8.
 */
#include "platform/win32/Win32Text.h"

#include <windows.h>

#include "platform/DosErrors.h"

namespace vel::platform::win32 {

std::wstring Widen(std::string_view utf8) {
  // The system call rejects a length of zero, so empty input is answered here.
  if (utf8.empty()) return {};
  // The length is passed explicitly, so the view needs no terminator and none is counted: three
  // ASCII bytes give size 3.
  const int size = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), nullptr, 0);
  std::wstring wide(static_cast<std::size_t>(size), L'\0');
  ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), static_cast<int>(utf8.size()), wide.data(), size);
  return wide;
}

std::string Narrow(std::wstring_view utf16) {
  if (utf16.empty()) return {};
  const int size = ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), nullptr, 0,
                                         nullptr, nullptr);
  std::string narrow(static_cast<std::size_t>(size), '\0');
  ::WideCharToMultiByte(CP_UTF8, 0, utf16.data(), static_cast<int>(utf16.size()), narrow.data(), size,
                        nullptr, nullptr);
  return narrow;
}

int DosErrorOfWin32(unsigned long error) {
  switch (error) {
    case ERROR_FILE_NOT_FOUND:
      return doserr::kFileNotFound;
    case ERROR_PATH_NOT_FOUND:
    case ERROR_INVALID_NAME:
    case ERROR_BAD_PATHNAME:
    case ERROR_DIRECTORY:
    case ERROR_FILENAME_EXCED_RANGE:
      return doserr::kPathNotFound;
    case ERROR_TOO_MANY_OPEN_FILES:
      return doserr::kTooManyOpenFiles;
    case ERROR_NOT_SAME_DEVICE:
      return doserr::kNotSameDevice;
    case ERROR_LOCK_VIOLATION:
      return doserr::kLockViolation;
    case ERROR_SHARING_BUFFER_EXCEEDED:
      return doserr::kSharingBufferExceeded;
    default:
      return doserr::kAccessDenied;
  }
}

std::string Win32ErrorText(unsigned long error) {
  wchar_t* text = nullptr;
  // The system allocates the buffer and stores its address in text, hence the cast; IGNORE_INSERTS
  // leaves %1 and the like alone, as no arguments are passed.
  const DWORD length = ::FormatMessageW(
      FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
      error, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
  std::string result =
      length > 0 ? Narrow(std::wstring_view(text, length)) : "error " + std::to_string(error);
  if (text != nullptr) ::LocalFree(text);
  while (!result.empty() && (result.back() == '\n' || result.back() == '\r' || result.back() == ' ')) {
    result.pop_back();
  }
  return result;
}

}  // namespace vel::platform::win32
