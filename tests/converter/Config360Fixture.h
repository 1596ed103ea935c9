#pragma once
// A 3.60 Velmora.Cfg built byte by byte from its file layout, what its
// conversion keeps where, and the converter's lines on the console.

#include <cstddef>
#include <string>
#include <vector>

#include "common/ByteFixture.h"

namespace vel::converter::testing {

struct MovedString {
  std::size_t old_offset;
  std::size_t new_offset;
  std::string text;
};

// One distinct text per moved string field, at its 3.60 and current offsets.
const std::vector<MovedString>& MovedStrings();

// Page times for Sunday to Saturday, and the half-hour slots they give.
extern const char* const kStarts[7];
extern const char* const kEnds[7];
struct SlotRange {
  int first;  // 0 = none
  int last;
};
extern const SlotRange kExpectedSlots[7];

// The 16 flags at 1884..1899; remoteAccessMode (1890) set.
extern const int kOldFlags[16];

vel::testing::Bytes Old360Fixture();
// A string field's text (a length byte, then the text).
std::string TextAt(const vel::testing::Bytes& b, std::size_t offset);
// The converter's title lines, then these.
std::vector<std::string> WithTitle(std::vector<std::string> lines);
// What a conversion shows.
const std::vector<std::string>& ConversionLines();

}  // namespace vel::converter::testing
