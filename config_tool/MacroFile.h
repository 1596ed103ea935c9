#pragma once
// Macro.Cfg as the macro editor and the sorter keep it: made when missing,
// converted from the previous layout, sorted by keyword, and saved beside
// the old file before it takes its place.

#include <string_view>
#include <vector>

#include "common/MacroEntry.h"
#include "config_tool/SafeSave.h"
#include "platform/Files.h"

namespace vel::config_tool {

enum class MacroFileCheck {
  kReady,     // 115 records of the current layout (also after making or converting it)
  kInvalid,   // a size of neither layout: left alone
  kNotSaved,  // making or converting it failed; the old file is as it was
};

struct MacroFilePrepared {
  MacroFileCheck check = MacroFileCheck::kReady;
  std::string problem;  // for kNotSaved
};

// Makes a missing file with 115 free records (colour 1) and converts a file
// of the previous layout, every macro open to all users.
MacroFilePrepared PrepareMacroFile(const platform::FileSystem& files);

// The 115 entries of a file in the current layout.
std::vector<MacroEntry> ReadMacroFile(const platform::FileSystem& files);
SaveResult SaveMacroFile(const platform::FileSystem& files, const std::vector<MacroEntry>& entries);
SaveResult SaveMacroEntry(const platform::FileSystem& files, std::size_t index, const MacroEntry& entry);

// Entries with a keyword first, in keyword order (byte by byte, a prefix
// before the longer keyword, equal keywords in their old order); the rest
// free entries with colour 0 and the identification text of the file.
std::vector<MacroEntry> SortedMacroEntries(const std::vector<MacroEntry>& entries);

}  // namespace vel::config_tool
