#pragma once
// A file's access rights as the host keeps them, for the tests of what a
// save keeps: the permission bits on POSIX, the attributes (hidden, system)
// on Windows.

#include <cstdint>
#include <string>
#include <vector>

namespace vel::platform::testing {

using FileRights = std::uint32_t;

// Sets of rights a new file would not get, each different from the others.
std::vector<FileRights> RightsUnlikeANewFiles();
void SetFileRights(const std::string& host_path, FileRights rights);
FileRights FileRightsOf(const std::string& host_path);

}  // namespace vel::platform::testing
