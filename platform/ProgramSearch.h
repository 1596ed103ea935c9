#pragma once
// Where a program named without a directory is looked for, as this host's
// shells look: the directories of PATH in order (":" between them on POSIX,
// ";" on Windows, whose drive letters hold a colon), and the file names a
// program of that name may have there (on Windows the name with each of
// PATHEXT's extensions too, when it has none of its own).

#include <string>
#include <string_view>
#include <vector>

#include "platform/Environment.h"

namespace vel::platform {

std::vector<std::string> SearchDirectories(const Environment& env);
std::vector<std::string> ProgramFileNames(std::string_view name, const Environment& env);

}  // namespace vel::platform
