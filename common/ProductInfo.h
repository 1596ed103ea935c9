#pragma once
// The product name and version every program of the suite shows and writes
// into the identification texts of its data files.

#include <string_view>

namespace vel {

inline constexpr std::string_view kProgramName = "Velmora";
inline constexpr std::string_view kVersion = "3.80";

}  // namespace vel
