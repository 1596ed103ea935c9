/*
 * Finds a program in the directory of the running executable and gives its path in narrow form, or
 * nothing when no regular file is there.
 */
#include <windows.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "platform/OwnProgram.h"
#include "platform/win32/Win32Text.h"

namespace vel::platform {

// The companion's name gets the ".exe" every Windows program has.
std::optional<std::string> ProgramBesideOwn(std::string_view name) {
  std::wstring own(MAX_PATH, L'\0');
  for (;;) {
    const DWORD length = ::GetModuleFileNameW(nullptr, own.data(), static_cast<DWORD>(own.size()));
    if (length == 0) return std::nullopt;
    // A path that does not fit is cut and returns the full buffer size, so only a smaller length
    // is whole; otherwise 260 grows to 520 and so on.
    if (length < own.size()) {
      own.resize(length);
      break;
    }
    own.resize(own.size() * 2);
  }
  const std::filesystem::path companion =
      std::filesystem::path(own).parent_path() / win32::Widen(std::string(name) + ".exe");
  std::error_code error;
  if (!std::filesystem::is_regular_file(companion, error)) return std::nullopt;
  return win32::Narrow(companion.wstring());
}

}  // namespace vel::platform
