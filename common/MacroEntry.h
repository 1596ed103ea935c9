#pragma once
// Macro.Cfg: exactly 115 records of 168 bytes (19320 bytes), one MacroEntry
// each. The previous layout had 115 records of 165 bytes without a creator.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "common/PString.h"
#include "common/RecordLayout.h"
#include "platform/Files.h"

namespace vel {

inline constexpr std::size_t kMacroRecordSize = 168;
inline constexpr std::size_t kMacroRecordCount = 115;
inline constexpr std::size_t kMacroFileSize = kMacroRecordSize * kMacroRecordCount;
inline constexpr std::size_t kPreviousMacroRecordSize = 165;
inline constexpr std::size_t kPreviousMacroFileSize = kPreviousMacroRecordSize * kMacroRecordCount;
inline constexpr std::string_view kMacroFileName = "Macro.Cfg";

// Creator codes other than these are the NameChecksum of the upper-cased
// name of the one caller who may use the macro.
inline constexpr std::int32_t kCreatorAllUsers = 0;
inline constexpr std::int32_t kCreatorSysopOnly = -1;

struct MacroEntry {
  std::array<char, 80> headerText{};
  std::uint8_t eofMarker = 0;
  PString<40> keyword;      // empty = free record
  PString<40> replacement;  // may hold text codes and "|01".."|15" colour codes
  std::uint8_t colour = 0;  // colour the replacement starts in
  std::int32_t creator = kCreatorAllUsers;
  bool operator==(const MacroEntry&) const = default;
};

struct MacroEntryLayout {
  template <class Visit>
  static constexpr void Fields(Visit&& visit) {
    visit(0, &MacroEntry::headerText);
    visit(80, &MacroEntry::eofMarker);
    visit(81, &MacroEntry::keyword);
    visit(122, &MacroEntry::replacement);
    visit(163, &MacroEntry::colour);
    visit(164, &MacroEntry::creator);
  }
};
static_assert(record::TilesExactly<MacroEntryLayout, kMacroRecordSize>());

// The previous layout: the same fields up to the colour, then one unused byte.
struct PreviousMacroEntryLayout {
  template <class Visit>
  static constexpr void Fields(Visit&& visit) {
    visit(0, &MacroEntry::headerText);
    visit(80, &MacroEntry::eofMarker);
    visit(81, &MacroEntry::keyword);
    visit(122, &MacroEntry::replacement);
    visit(163, &MacroEntry::colour);
  }
};
static_assert(record::TilesExactly<PreviousMacroEntryLayout, kPreviousMacroRecordSize - 1>());

MacroEntry ReadMacroEntry(std::span<const std::uint8_t> bytes);
std::array<std::uint8_t, kMacroRecordSize> WriteMacroEntry(const MacroEntry& entry);
// A record of the previous layout; its creator reads as 0 (all users).
MacroEntry ReadPreviousMacroEntry(std::span<const std::uint8_t> bytes);

// A free record: "Velmora v3.80 MacroFile" padded to 80, byte 26, empty
// keyword and replacement, the given colour, creator 0.
MacroEntry NewMacroEntry(std::uint8_t colour);

// All whole records of an open Macro.Cfg from its start, at most 115.
std::vector<MacroEntry> ReadMacroEntries(platform::File& file);
// Record `index` (0..114); one missing is a run-time disk read error.
MacroEntry ReadMacroEntryAt(platform::File& file, std::size_t index);
void WriteMacroEntryAt(platform::File& file, std::size_t index, const MacroEntry& entry);

}  // namespace vel
