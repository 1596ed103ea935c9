/*
 * Keeps a table of named makers, each a lambda without captures so that it fits a plain function
 * pointer. The table is built on the first call and lives until the program ends, so the returned
 * reference stays valid.
 */
#include "tests/support/NonRegularFiles.h"

#include <sys/stat.h>

#include <filesystem>

#include "platform/RunTimeError.h"

namespace vel::platform::testing {

namespace fs = std::filesystem;

const std::vector<SpecialFileKind>& SpecialFileKinds() {
  static const std::vector<SpecialFileKind> kinds = {
      {"FIFO",
       [](const std::string& path) {
         if (::mkfifo(path.c_str(), 0600) != 0) throw RunTimeError(5, "cannot make the FIFO " + path);
       }},
      {"link to /dev/zero", [](const std::string& path) { fs::create_symlink("/dev/zero", path); }},
      {"directory", [](const std::string& path) { fs::create_directory(path); }},
      {"dangling link", [](const std::string& path) { fs::create_symlink("gone/away", path); }},
  };
  return kinds;
}

}  // namespace vel::platform::testing
