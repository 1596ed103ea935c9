#include "platform/OwnProgram.h"

#include <filesystem>
#include <system_error>

namespace vel::platform {

std::optional<std::string> ProgramBesideOwn(std::string_view name) {
  std::error_code error;
  const auto own = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error) return std::nullopt;
  const auto companion = own.parent_path() / name;
  if (!std::filesystem::is_regular_file(companion, error)) return std::nullopt;
  return companion.string();
}

}  // namespace vel::platform
