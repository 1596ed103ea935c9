#pragma once
// Macro.Cfg as the macro editor and the sorter keep it: made when missing
// and converted from the previous layout (saved beside the old file before
// it takes its place), read, and sorted by keyword in place under the lock
// the door takes (HeldRecords.h). The editor's entries are written in place
// by MacroEditor through HeldRecords.

#include <string_view>
#include <vector>

#include "common/MacroEntry.h"
#include "config_tool/SafeSave.h"
#include "platform/Clock.h"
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
// The whole file saved safely: only for making it and converting it, when
// no door can be writing it (a door refuses a file of the previous layout).
SaveResult SaveMacroFile(const platform::FileSystem& files, const std::vector<MacroEntry>& entries);

// Sorts the file in place (SortedMacroEntries) under the lock of all its
// records, read again once held; only the records that change are written.
// Not done (and nothing written) when the file cannot be opened for writing
// or another node keeps a record locked.
SaveResult SortMacroFile(const platform::FileSystem& files, platform::Clock& clock);

// Entries with a keyword first, in keyword order (byte by byte, a prefix
// before the longer keyword, equal keywords in their old order); the rest
// free entries with colour 0 and the identification text of the file.
std::vector<MacroEntry> SortedMacroEntries(const std::vector<MacroEntry>& entries);

}  // namespace vel::config_tool
