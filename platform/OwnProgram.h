#pragma once
// Finding a companion program installed in the same directory as the running
// one, wherever that directory is.

#include <optional>
#include <string>
#include <string_view>

namespace vel::platform {

// The full path of `name` in the running program's own directory, when a
// file of that name is there.
std::optional<std::string> ProgramBesideOwn(std::string_view name);

}  // namespace vel::platform
