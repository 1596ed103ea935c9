// The program search on POSIX: PATH's directories split at ":", the name as
// it is.

#include "platform/ProgramSearch.h"

namespace vel::platform {

std::vector<std::string> SearchDirectories(const Environment& env) {
  const std::string path = env.Get("PATH").value_or("");
  std::vector<std::string> directories;
  std::size_t at = 0;
  while (at <= path.size()) {
    std::size_t end = path.find(':', at);
    if (end == std::string::npos) end = path.size();
    if (end > at) directories.push_back(path.substr(at, end - at));
    at = end + 1;
  }
  return directories;
}

std::vector<std::string> ProgramFileNames(std::string_view name, const Environment&) {
  return {std::string(name)};
}

}  // namespace vel::platform
