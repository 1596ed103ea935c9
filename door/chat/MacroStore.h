#pragma once
// A macro defined from the door goes into the first free record of
// Macro.Cfg. Other nodes may read or write the file meanwhile: the record is
// written under the lock of its own bytes (common/RecordFile.h), after
// checking under that lock that it is still free, and the file is never
// truncated. A free record whose lock another node holds is passed over;
// when every free record is held so (VelConf sorting the file holds them
// all for a moment), the door tries again a little later.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

#include "common/MacroEntry.h"
#include "platform/Files.h"

namespace vel::platform {
class Clock;
}

namespace vel::door::chat {

inline constexpr int kBusyAttempts = 20;
inline constexpr std::int64_t kBusyRetryDelay_ms = 50;

// The record number (from 0) the entry went into; none when no record is
// free, or every free one stayed held by another node through all attempts.
std::optional<std::size_t> StoreNewMacro(const platform::FileSystem& files, platform::Clock& clock,
                                         std::string_view path, const MacroEntry& entry);

}  // namespace vel::door::chat
