/*
 * Computes the checksum a byte at a time through a 256-entry table built at compile time.
 */
#include "common/NameChecksum.h"

#include <array>

namespace vel {
namespace {

constexpr std::array<std::uint32_t, 256> MakeTable() {
  std::array<std::uint32_t, 256> table{};
  for (std::uint32_t i = 0; i < 256; ++i) {
    std::uint32_t c = i;
    // One shift for each bit of the index; the polynomial is folded in when the bit shifted out is
    // 1.
    for (int bit = 0; bit < 8; ++bit) c = (c & 1) != 0 ? 0xEDB88320u ^ (c >> 1) : c >> 1;
    table[i] = c;
  }
  return table;
}

constexpr auto kTable = MakeTable();

}  // namespace

std::uint32_t NameChecksum(std::string_view text) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (char ch : text) crc = kTable[(crc ^ static_cast<std::uint8_t>(ch)) & 0xFF] ^ (crc >> 8);
  return crc;
}

}  // namespace vel
