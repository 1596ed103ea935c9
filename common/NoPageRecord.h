#pragma once
// NoPage.Cfg, the quiet users whose pages make no sound: exactly 23 records
// of 337 bytes (7751 bytes), no file header.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/PString.h"
#include "common/RecordLayout.h"
#include "platform/Files.h"

namespace vel {

inline constexpr std::size_t kNoPageRecordSize = 337;
inline constexpr std::size_t kNoPageRecordCount = 23;
inline constexpr std::size_t kNoPageFileSize = kNoPageRecordSize * kNoPageRecordCount;
inline constexpr std::string_view kNoPageFileName = "NoPage.Cfg";

struct NoPageRecord {
  std::array<char, 80> headerText{};
  std::uint8_t eofMarker = 0;
  PString<255> name;  // empty = free slot
  bool operator==(const NoPageRecord&) const = default;
};

struct NoPageRecordLayout {
  template <class Visit>
  static constexpr void Fields(Visit&& visit) {
    visit(0, &NoPageRecord::headerText);
    visit(80, &NoPageRecord::eofMarker);
    visit(81, &NoPageRecord::name);
  }
};
static_assert(record::TilesExactly<NoPageRecordLayout, kNoPageRecordSize>());

NoPageRecord ReadNoPageRecord(std::span<const std::uint8_t> bytes);
std::array<std::uint8_t, kNoPageRecordSize> WriteNoPageRecord(const NoPageRecord& record);

// A record as the utility writes it: "Velmora v3.80 Silent User File - Edit
// With VelConf" padded to 80, byte 26, the name.
NoPageRecord NewNoPageRecord(std::string_view name = {});

// The whole records of an open NoPage.Cfg from its start, at most 23; a
// partial record at the end is not read.
std::vector<NoPageRecord> ReadNoPageRecords(platform::File& file);
// Record `index` (0..22) of an open NoPage.Cfg; one missing is a run-time
// disk read error.
NoPageRecord ReadNoPageRecordAt(platform::File& file, std::size_t index);
void WriteNoPageRecordAt(platform::File& file, std::size_t index, const NoPageRecord& record);

}  // namespace vel
