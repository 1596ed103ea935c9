/*
 * Moves permission bits between std::filesystem and a plain integer, so that tests can set and
 * compare rights as numbers.
 */
#include "tests/support/FileRights.h"

#include <filesystem>

namespace vel::platform::testing {

namespace fs = std::filesystem;

std::vector<FileRights> RightsUnlikeANewFiles() {
  // In octal these are 0600 and 0664; the usual new file under umask 022 has 0644.
  return {static_cast<FileRights>(fs::perms::owner_read | fs::perms::owner_write),
          static_cast<FileRights>(fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                                  fs::perms::group_write | fs::perms::others_read)};
}

void SetFileRights(const std::string& host_path, FileRights rights) {
  fs::permissions(host_path, static_cast<fs::perms>(rights), fs::perm_options::replace);
}

FileRights FileRightsOf(const std::string& host_path) {
  // The mask keeps the nine read, write and execute bits and drops set-uid, set-gid and sticky.
  return static_cast<FileRights>(fs::status(host_path).permissions() & fs::perms::all);
}

}  // namespace vel::platform::testing
