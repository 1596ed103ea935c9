/*
 * Converts macro records between their stored bytes and MacroEntry, and reads or writes them in an
 * open file by way of one record template and the layout's offsets. The previous layout is only
 * decoded here.
 */
#include "common/MacroEntry.h"

#include "common/RecordFile.h"

namespace vel {

namespace {
using MacroFile = record::RecordFileOf<MacroEntry, MacroEntryLayout, kMacroRecordSize, kMacroRecordCount>;
}  // namespace

MacroEntry ReadMacroEntry(std::span<const std::uint8_t> bytes) { return MacroFile::Decode(bytes); }

std::array<std::uint8_t, kMacroRecordSize> WriteMacroEntry(const MacroEntry& entry) {
  return MacroFile::Encode(entry);
}

MacroEntry ReadPreviousMacroEntry(std::span<const std::uint8_t> bytes) {
  // Leaves out the last stored byte, which no field covers: the colour at offset 163 ends the 164
  // bytes used.
  constexpr std::size_t kUsed = kPreviousMacroRecordSize - 1;
  return record::RecordFileOf<MacroEntry, PreviousMacroEntryLayout, kUsed, kMacroRecordCount>::Decode(bytes);
}

MacroEntry NewMacroEntry(std::uint8_t colour) {
  // Keyword, replacement and creator keep their initial values, which is what marks the record as
  // free.
  MacroEntry e;
  e.headerText = record::SuiteHeaderText("MacroFile");
  e.eofMarker = 26;
  e.colour = colour;
  return e;
}

std::vector<MacroEntry> ReadMacroEntries(platform::File& file) { return MacroFile::ReadAll(file); }

MacroEntry ReadMacroEntryAt(platform::File& file, std::size_t index) {
  return MacroFile::ReadAt(file, index);
}

void WriteMacroEntryAt(platform::File& file, std::size_t index, const MacroEntry& entry) {
  MacroFile::WriteAt(file, index, entry);
}

}  // namespace vel
