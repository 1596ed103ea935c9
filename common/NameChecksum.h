#pragma once
// The 32-bit name checksum: reflected CRC-32 (polynomial EDB88320h), register
// preset to FFFFFFFFh, no final inversion. "abc" gives CADBBE3Dh.

#include <cstdint>
#include <string_view>

namespace vel {

std::uint32_t NameChecksum(std::string_view text);

}  // namespace vel
