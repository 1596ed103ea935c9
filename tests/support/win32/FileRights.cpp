// On Windows a file's rights in the tests' sense are its attributes: the
// hidden and system bits a SysOp sets on a configuration file.

#include <windows.h>

#include "platform/RunTimeError.h"
#include "platform/win32/Win32Text.h"
#include "tests/support/FileRights.h"

namespace vel::platform::testing {

namespace {
constexpr FileRights kShown = FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM;
}

std::vector<FileRights> RightsUnlikeANewFiles() {
  return {FILE_ATTRIBUTE_HIDDEN, FILE_ATTRIBUTE_HIDDEN | FILE_ATTRIBUTE_SYSTEM};
}

void SetFileRights(const std::string& host_path, FileRights rights) {
  if (!::SetFileAttributesW(win32::Widen(host_path).c_str(), rights == 0 ? FILE_ATTRIBUTE_NORMAL : rights)) {
    throw RunTimeError(1, "cannot set the attributes of " + host_path);
  }
}

FileRights FileRightsOf(const std::string& host_path) {
  const DWORD attributes = ::GetFileAttributesW(win32::Widen(host_path).c_str());
  if (attributes == INVALID_FILE_ATTRIBUTES)
    throw RunTimeError(2, "cannot read the attributes of " + host_path);
  return attributes & kShown;
}

}  // namespace vel::platform::testing
