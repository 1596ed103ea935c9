#pragma once
// What a new configuration takes from a RemoteAccess v2.0x installation: a
// few fields of its Config.Ra, read at fixed offsets, never written.

#include <cstddef>
#include <cstdint>
#include <span>

#include "common/ConfigRecord.h"

namespace vel::config_tool {

// The part of Config.Ra that is read; a shorter file is a disk read error.
inline constexpr std::size_t kConfigRaReadSize = 6331;
inline constexpr std::string_view kConfigRaFileName = "Config.Ra";

// Where each field lies in Config.Ra, in bytes from its start.
namespace config_ra {
inline constexpr std::size_t kPageStartTimes = 595;  // 7 strings of 5 (6 bytes each), Sunday first
inline constexpr std::size_t kPageEndTimes = 637;
inline constexpr std::size_t kTimeStride = 6;
inline constexpr std::size_t kMsgBasePath = 995;
inline constexpr std::size_t kExternalEditor = 1117;
inline constexpr std::size_t kBbsName = 1258;
inline constexpr std::size_t kOriginLine = 1297;
inline constexpr std::size_t kSysopName = 1374;
inline constexpr std::size_t kLogFile = 1410;
inline constexpr std::size_t kMaxPages = 1485;      // uint16
inline constexpr std::size_t kPageDuration = 1487;  // uint16
inline constexpr std::size_t kSuspendTime = 1498;   // byte
inline constexpr std::size_t kBoardNumber = 2163;   // byte
inline constexpr std::size_t kLeftBracket = 2330;
inline constexpr std::size_t kRightBracket = 2331;
}  // namespace config_ra

// Copies the fields into `config`. The page hours are replaced whole by the
// start and end times of each day; a page duration above 78 is not taken; the
// message base path gets a backslash at its end. Finally the configuration is
// set to RemoteAccess mode.
void ImportRemoteAccessConfig(std::span<const std::uint8_t, kConfigRaReadSize> config_ra,
                              ConfigRecord& config);

}  // namespace vel::config_tool
