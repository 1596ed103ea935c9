#pragma once
// A macro defined from the door goes into the first free record of
// Macro.Cfg. Other nodes may read or write the file meanwhile: the record is
// written under a lock of its own bytes, after checking under that lock that
// it is still free, and the file is never truncated.

#include <cstddef>
#include <optional>
#include <string_view>

#include "common/MacroEntry.h"
#include "platform/Files.h"

namespace vel::door::chat {

// The record number (from 0) the entry went into; none when no record is free.
std::optional<std::size_t> StoreNewMacro(const platform::FileSystem& files, std::string_view path,
                                         const MacroEntry& entry);

}  // namespace vel::door::chat
