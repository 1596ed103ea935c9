#pragma once
// The console socket's frames read the plain way, without the protocol's own
// reader: one type byte, a 16-bit little-endian length, the payload; the
// stream stops making sense at an unknown type byte. The harnesses check
// the door and the console against this.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace vel::fuzz {

struct WireFrame {
  std::uint8_t type = 0;
  std::span<const std::uint8_t> payload;
};

// The whole frames at the start of bytes, up to the first unknown type
// byte (known: the letters of `types`) or the first frame cut short.
inline std::vector<WireFrame> WholeFrames(std::span<const std::uint8_t> bytes, std::string_view types) {
  std::vector<WireFrame> frames;
  std::size_t at = 0;
  while (bytes.size() - at >= 3 && types.find(static_cast<char>(bytes[at])) != std::string_view::npos) {
    const std::size_t length = bytes[at + 1] | static_cast<std::size_t>(bytes[at + 2]) << 8;
    if (bytes.size() - at - 3 < length) break;
    frames.push_back({bytes[at], bytes.subspan(at + 3, length)});
    at += 3 + length;
  }
  return frames;
}

inline constexpr std::string_view kDoorFrameTypes = "HCUTBSOED";
inline constexpr std::string_view kConsoleFrameTypes = "aqkstdwiv";
inline constexpr std::string_view kAllFrameTypes = "HCUTBSOEDaqkstdwiv";

}  // namespace vel::fuzz
