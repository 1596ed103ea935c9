#pragma once
// The BBS types VelConf offers under Other, "BBS Type", and the two fields of
// the configuration each one sets: the one table of them, so that the utility
// and velmora-default-config's --bbs-type store a type alike.

#include <array>
#include <cstdint>
#include <string_view>

#include "common/ConfigRecord.h"

namespace vel {

struct BbsType {
  std::string_view label;  // as VelConf's list shows it
  std::string_view name;   // as velmora-default-config's --bbs-type takes it
  bool remote_access;      // remoteAccessMode
  std::uint8_t drop_file;  // dropFileType: 1 DORINFO1.DEF, 2 DOOR.SYS, 3 DOOR32.SYS
};

inline constexpr std::array<BbsType, 4> kBbsTypes{{
    {"RemoteAccess v2.0x", "remoteaccess", true, 1},
    {"Dorinfo1.Def Compatible", "dorinfo1", false, 1},
    {"Door.Sys Compatible", "doorsys", false, 2},
    {"Door32.Sys Compatible", "door32", false, 3},
}};

// The type of that name, without regard to case; null for any other name.
const BbsType* BbsTypeNamed(std::string_view name);

void SetBbsType(ConfigRecord& config, const BbsType& type);

}  // namespace vel
