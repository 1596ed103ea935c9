#pragma once
// The PC's text colours by name (the low nibble of a screen attribute; the
// first eight are also the backgrounds), for the screens the programs draw
// and the colours they send the caller.

#include <cstdint>

namespace vel {

inline constexpr std::uint8_t kBlack = 0;
inline constexpr std::uint8_t kBlue = 1;
inline constexpr std::uint8_t kLightGray = 7;
inline constexpr std::uint8_t kLightBlue = 9;
inline constexpr std::uint8_t kLightCyan = 11;
inline constexpr std::uint8_t kYellow = 14;
inline constexpr std::uint8_t kWhite = 15;

}  // namespace vel
