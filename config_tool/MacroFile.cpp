/*
 * Turns Macro.Cfg into a list of entries and back. Making and converting build a full list in
 * memory and hand it to SaveMacroFile, which replaces the file as a whole. Sorting instead locks
 * all records, reads them, and writes back by position, so SortedMacroEntries must return as many
 * entries as it was given.
 */
#include "config_tool/MacroFile.h"

#include <algorithm>

#include "common/RecordFile.h"
#include "config_tool/HeldRecords.h"

namespace vel::config_tool {

namespace {

std::vector<std::uint8_t> Encode(const std::vector<MacroEntry>& entries) {
  std::vector<std::uint8_t> bytes;
  bytes.reserve(entries.size() * kMacroRecordSize);
  for (const MacroEntry& entry : entries) {
    const auto record = WriteMacroEntry(entry);
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  return bytes;
}

MacroFilePrepared Saved(const SaveResult& result) {
  // The default result has check kReady and no problem text.
  if (result.saved) return {};
  return {MacroFileCheck::kNotSaved, result.problem};
}

}  // namespace

MacroFilePrepared PrepareMacroFile(const platform::FileSystem& files) {
  const std::optional<std::uint64_t> size = files.SizeOf(kMacroFileName);
  if (!size) return Saved(SaveMacroFile(files, std::vector<MacroEntry>(kMacroRecordCount, NewMacroEntry(1))));
  if (*size == kMacroFileSize) return {};
  // The layout is told by the file's size alone; the contents are not looked at.
  if (*size != kPreviousMacroFileSize) return {MacroFileCheck::kInvalid, {}};
  const std::vector<std::uint8_t> old = ReadWholeFile(files, kMacroFileName);
  std::vector<MacroEntry> converted;
  for (std::size_t i = 0; i < kMacroRecordCount; ++i) {
    converted.push_back(ReadPreviousMacroEntry(
        std::span<const std::uint8_t>(old).subspan(i * kPreviousMacroRecordSize, kPreviousMacroRecordSize)));
  }
  return Saved(SaveMacroFile(files, converted));
}

std::vector<MacroEntry> ReadMacroFile(const platform::FileSystem& files) {
  platform::File file = files.Open(kMacroFileName, platform::OpenMode::kRead);
  std::vector<MacroEntry> entries;
  for (std::size_t i = 0; i < kMacroRecordCount; ++i) entries.push_back(ReadMacroEntryAt(file, i));
  return entries;
}

SaveResult SaveMacroFile(const platform::FileSystem& files, const std::vector<MacroEntry>& entries) {
  return SaveFileSafely(files, kMacroFileName, Encode(entries));
}

SaveResult SortMacroFile(const platform::FileSystem& files, platform::Clock& clock) {
  HeldRecords held(files, clock, kMacroFileName, kMacroRecordSize, 0, kMacroRecordCount);
  if (!held.held()) return {false, held.problem()};
  // Read under the lock: a macro a door stored a moment ago is sorted in too.
  std::vector<MacroEntry> entries;
  for (std::size_t i = 0; i < kMacroRecordCount; ++i) entries.push_back(ReadMacroEntryAt(held.file(), i));
  const std::vector<MacroEntry> sorted = SortedMacroEntries(entries);
  for (std::size_t i = 0; i < kMacroRecordCount; ++i) {
    // Old and new are compared place by place: if only the first two macros change places, two
    // records are written.
    if (sorted[i] != entries[i]) WriteMacroEntryAt(held.file(), i, sorted[i]);
  }
  held.file().Commit();
  return {true, {}};
}

std::vector<MacroEntry> SortedMacroEntries(const std::vector<MacroEntry>& entries) {
  std::vector<MacroEntry> used;
  for (const MacroEntry& entry : entries) {
    // The keyword alone decides: an entry without one is dropped here, even if it has a
    // replacement.
    if (!entry.keyword.empty()) used.push_back(entry);
  }
  // Character codes compare unsigned, as the bytes of the file.
  std::stable_sort(used.begin(), used.end(), [](const MacroEntry& a, const MacroEntry& b) {
    const std::string_view x = a.keyword, y = b.keyword;
    return std::lexicographical_compare(x.begin(), x.end(), y.begin(), y.end(), [](char c, char d) {
      // Where char is signed, code 250 would be negative and come before the letters; as unsigned
      // it follows z, which is 122.
      return static_cast<unsigned char>(c) < static_cast<unsigned char>(d);
    });
  });
  // Starting from an existing entry carries over the fields not set below, such as the
  // identification text. An empty list has no front(), hence the other choice.
  MacroEntry free_entry = entries.empty() ? NewMacroEntry(0) : entries.front();
  free_entry.keyword = "";
  free_entry.replacement = "";
  free_entry.colour = 0;
  free_entry.creator = kCreatorAllUsers;
  // Fills up to the old length: 40 macros out of 115 entries are followed by 75 free ones.
  used.resize(entries.size(), free_entry);
  return used;
}

}  // namespace vel::config_tool
