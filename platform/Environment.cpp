/*
 * Looks a variable up in the process environment or in a map; one set to an empty text is found,
 * not missing.
 */
#include "platform/Environment.h"

#include <cstdlib>

namespace vel::platform {

std::optional<std::string> ProcessEnvironment::Get(std::string_view name) const {
  const char* value = std::getenv(std::string(name).c_str());
  if (value == nullptr) return std::nullopt;
  return std::string(value);
}

std::optional<std::string> MapEnvironment::Get(std::string_view name) const {
  auto it = values_.find(std::string(name));
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace vel::platform
