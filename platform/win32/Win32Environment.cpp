// ProcessEnvironment on Windows: the variables as UTF-8, read wide so that a
// path outside the ANSI code page arrives whole.

#include <windows.h>

#include "platform/Environment.h"
#include "platform/win32/Win32Text.h"

namespace vel::platform {

std::optional<std::string> ProcessEnvironment::Get(std::string_view name) const {
  const std::wstring wide_name = win32::Widen(name);
  std::wstring value(256, L'\0');
  for (;;) {
    ::SetLastError(ERROR_SUCCESS);
    const DWORD length =
        ::GetEnvironmentVariableW(wide_name.c_str(), value.data(), static_cast<DWORD>(value.size()));
    if (length == 0) {
      if (::GetLastError() == ERROR_ENVVAR_NOT_FOUND) return std::nullopt;
      return std::string();
    }
    if (length < value.size()) {
      value.resize(length);
      return win32::Narrow(value);
    }
    value.resize(length);
  }
}

}  // namespace vel::platform
