#include "common/MacroEntry.h"

#include <string>

#include "common/ProductInfo.h"
#include "common/RecordFile.h"

namespace vel {

MacroEntry ReadMacroEntry(std::span<const std::uint8_t> bytes) {
  const auto padded = record::PadToSize<kMacroRecordSize>(bytes);
  MacroEntry e;
  record::DecodeRecord<MacroEntryLayout>(std::span<const std::uint8_t, kMacroRecordSize>(padded), e);
  return e;
}

std::array<std::uint8_t, kMacroRecordSize> WriteMacroEntry(const MacroEntry& entry) {
  return record::EncodeRecord<MacroEntryLayout, MacroEntry, kMacroRecordSize>(entry);
}

MacroEntry ReadPreviousMacroEntry(std::span<const std::uint8_t> bytes) {
  constexpr std::size_t kUsed = kPreviousMacroRecordSize - 1;
  const auto padded = record::PadToSize<kUsed>(bytes);
  MacroEntry e;
  record::DecodeRecord<PreviousMacroEntryLayout>(std::span<const std::uint8_t, kUsed>(padded), e);
  return e;
}

MacroEntry NewMacroEntry(std::uint8_t colour) {
  MacroEntry e;
  e.headerText = record::PaddedText<80>(std::string(kProgramName) + " v" + std::string(kVersion) + " MacroFile");
  e.eofMarker = 26;
  e.colour = colour;
  return e;
}

std::vector<MacroEntry> ReadMacroEntries(platform::File& file) {
  std::vector<MacroEntry> out;
  for (const auto& bytes : record::ReadWholeFileRecords<kMacroRecordSize>(file, kMacroRecordCount)) out.push_back(ReadMacroEntry(bytes));
  return out;
}

MacroEntry ReadMacroEntryAt(platform::File& file, std::size_t index) {
  return ReadMacroEntry(record::ReadFileRecord<kMacroRecordSize>(file, index));
}

void WriteMacroEntryAt(platform::File& file, std::size_t index, const MacroEntry& entry) {
  record::WriteFileRecord(file, index, WriteMacroEntry(entry));
}

}  // namespace vel
