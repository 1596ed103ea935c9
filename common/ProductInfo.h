#pragma once
// The product name and version every program of the suite shows and writes
// into the identification texts of its data files. The version is project()'s
// in the top CMakeLists.txt, handed in by velmora_common's build.

#include <string_view>

namespace vel {

inline constexpr std::string_view kProgramName = "Velmora";
inline constexpr std::string_view kVersion = VELMORA_VERSION;

}  // namespace vel
