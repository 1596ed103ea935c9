// DOS wildcard matching of file names (FileSystem::Find and its callers).

#include <string_view>
#include <utility>

#include "platform/Files.h"

namespace vel::platform {
namespace {

char Upper(char c) { return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c; }

// One part (name or extension) of a DOS wildcard: "?" stands for any one
// character or for nothing at the end, and "*" fills the rest of the part, so
// whatever follows a "*" in the same part is ignored, as DOS does.
bool MatchPart(std::string_view pattern, std::string_view text) {
  std::size_t i = 0;
  for (; i < pattern.size(); ++i) {
    char p = pattern[i];
    if (p == '*') return true;
    if (i >= text.size()) {
      if (p != '?') return false;
      continue;
    }
    if (p != '?' && Upper(p) != Upper(text[i])) return false;
  }
  return i >= text.size();
}

std::pair<std::string_view, std::string_view> SplitExtension(std::string_view name) {
  auto dot = name.find_last_of('.');
  if (dot == std::string_view::npos) return {name, {}};
  return {name.substr(0, dot), name.substr(dot + 1)};
}

}  // namespace

bool MatchesDosPattern(std::string_view pattern, std::string_view name) {
  auto [pattern_base, pattern_ext] = SplitExtension(pattern);
  auto [name_base, name_ext] = SplitExtension(name);
  return MatchPart(pattern_base, name_base) && MatchPart(pattern_ext, name_ext);
}

}  // namespace vel::platform
