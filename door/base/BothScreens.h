#pragma once
// Texts on both screens as paging, the message flow and the status bar write
// them: centred on the 80-column line, in the fixed colours of their
// character classes, and plain for a caller without ANSI.

#include <cstdint>
#include <string>
#include <string_view>

namespace vel::door {

struct DoorContext;

// 40 - (n div 2) spaces before a text of length n (none when that is below 1).
std::string Centred(std::string_view text);

// Each character in the fixed colour of its class, on both screens.
void WriteFixedColoured(DoorContext& door, std::string_view text);
// The same for a caller with ANSI; plain text for one without.
void WriteForCaller(DoorContext& door, std::string_view text);

// A colour for both screens when the caller has ANSI; only the local screen
// changes colour for one without.
void SetCallerColour(DoorContext& door, std::uint8_t colour);
// Both screens cleared: the clear-screen sequence for a caller with ANSI, a
// form feed for one without.
void ClearBothScreens(DoorContext& door);

}  // namespace vel::door
