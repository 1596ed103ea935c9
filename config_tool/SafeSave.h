#pragma once
// Saving a data file so that a door reading it at that moment finds the old
// file or the new one, never half of each: the new contents go into a
// temporary file beside it, are committed to the disk and then take the old
// file's place in one step, with the old file's access rights.

#include <cstdint>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"

namespace vel::config_tool {

struct SaveResult {
  bool saved = false;
  std::string problem;  // why not, for the SysOp
};

// `temporary` is the name of the file written first, in the same directory.
// On failure the old file is as it was and the temporary file is gone.
SaveResult SaveFileSafely(const platform::FileSystem& files, std::string_view name, std::string_view temporary,
                          std::span<const std::uint8_t> contents);

}  // namespace vel::config_tool

namespace vel::config_tool {

// The whole contents of a file (a run-time error when it cannot be read).
std::vector<std::uint8_t> ReadWholeFile(const platform::FileSystem& files, std::string_view name);

// Record `index` of a file of fixed-size records replaced by `record`, every
// other byte kept, saved as SaveFileSafely does. The file must hold the record.
SaveResult SaveRecordSafely(const platform::FileSystem& files, std::string_view name, std::string_view temporary,
                            std::size_t index, std::span<const std::uint8_t> record);

}  // namespace vel::config_tool
