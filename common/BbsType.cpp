/*
 * Finds a BBS type by name and copies its two settings into a configuration.
 */
#include "common/BbsType.h"

#include "common/AsciiText.h"

namespace vel {

const BbsType* BbsTypeNamed(std::string_view name) {
  // Folding the argument is enough: the names in kBbsTypes are lower-case already.
  const std::string wanted = LowerCaseAscii(name);
  for (const BbsType& type : kBbsTypes) {
    if (type.name == wanted) return &type;
  }
  return nullptr;
}

void SetBbsType(ConfigRecord& config, const BbsType& type) {
  config.remoteAccessMode = type.remote_access;
  config.dropFileType = type.drop_file;
}

}  // namespace vel
