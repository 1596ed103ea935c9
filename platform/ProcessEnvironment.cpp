// ProcessEnvironment on a POSIX host: the variables of the process.

#include <cstdlib>

#include "platform/Environment.h"

namespace vel::platform {

std::optional<std::string> ProcessEnvironment::Get(std::string_view name) const {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

}  // namespace vel::platform
