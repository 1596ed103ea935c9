/*
 * Looks names up in a map; an unset name gives nothing, not an empty string.
 */
#include "platform/Environment.h"

namespace vel::platform {

std::optional<std::string> MapEnvironment::Get(std::string_view name) const {
  auto it = values_.find(std::string(name));
  if (it == values_.end()) return std::nullopt;
  return it->second;
}

}  // namespace vel::platform
