#pragma once
// For platform/win32 only: the programs' UTF-8 strings as the UTF-16 the
// wide Win32 calls take, and back; Win32 error codes as DOS error numbers.

#include <string>
#include <string_view>

namespace vel::platform::win32 {

std::wstring Widen(std::string_view utf8);
std::string Narrow(std::wstring_view utf16);

// The DOS error number for a GetLastError() code of a file operation: most
// Win32 codes are DOS's own numbers, the sharing and lock ones included.
int DosErrorOfWin32(unsigned long error);

// The system's text for a GetLastError() code, in one line.
std::string Win32ErrorText(unsigned long error);

}  // namespace vel::platform::win32
