#pragma once
// VelConf's whole-file saves (Velmora.Cfg, and Macro.Cfg or NoPage.Cfg when
// made or converted): the file goes through the file system's safe save
// (written beside it, committed, then put in its place), so that a door
// reading the file at that moment finds the old file or the new one. Records
// other nodes may write meanwhile are written in place instead (HeldRecords.h). A save
// that fails leaves the old file as it was and says why, instead of ending
// the run: the SysOp keeps his unsaved changes and can try again.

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

SaveResult SaveFileSafely(const platform::FileSystem& files, std::string_view name,
                          std::span<const std::uint8_t> contents);

// The whole contents of a file (a run-time error when it cannot be read).
std::vector<std::uint8_t> ReadWholeFile(const platform::FileSystem& files, std::string_view name);

}  // namespace vel::config_tool
