/*
 * Joins the shared product name and version with the caller's text into a fixed 80-character
 * header.
 */
#include "common/RecordFile.h"

#include <string>

#include "common/ProductInfo.h"

namespace vel::record {

std::array<char, 80> SuiteHeaderText(std::string_view what) {
  return PaddedText<80>(std::string(kProgramName) + " v" + std::string(kVersion) + " " + std::string(what));
}

}  // namespace vel::record
