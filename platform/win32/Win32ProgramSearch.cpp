// The program search on Windows: PATH's directories split at ";" (a
// directory in quotes keeps its ";"), and a name without an extension tried
// with each of PATHEXT's, as cmd.exe tries them.

#include "platform/ProgramSearch.h"

namespace vel::platform {
namespace {

std::vector<std::string> SplitAtSemicolons(const std::string& list) {
  std::vector<std::string> parts;
  std::string part;
  bool quoted = false;
  for (const char c : list) {
    if (c == '"') {
      quoted = !quoted;
    } else if (c == ';' && !quoted) {
      if (!part.empty()) parts.push_back(part);
      part.clear();
    } else {
      part += c;
    }
  }
  if (!part.empty()) parts.push_back(part);
  return parts;
}

}  // namespace

std::vector<std::string> SearchDirectories(const Environment& env) {
  return SplitAtSemicolons(env.Get("PATH").value_or(""));
}

std::vector<std::string> ProgramFileNames(std::string_view name, const Environment& env) {
  std::vector<std::string> names{std::string(name)};
  const std::size_t last_part = name.find_last_of("\\/:");
  const std::string_view file = last_part == std::string_view::npos ? name : name.substr(last_part + 1);
  if (file.find('.') != std::string_view::npos) return names;
  for (const std::string& extension : SplitAtSemicolons(env.Get("PATHEXT").value_or(".COM;.EXE;.BAT;.CMD"))) {
    names.push_back(std::string(name) + extension);
  }
  return names;
}

}  // namespace vel::platform
