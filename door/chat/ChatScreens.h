#pragma once
// The built-in frames of the two-window chats, drawn on both screens: the
// title row, the window borders in their runs of blue and light blue, the
// owner names, the split-screen middle bar and the CTRL key line.

#include <cstdint>
#include <string_view>

#include "common/PcColours.h"

namespace vel::door {
struct DoorContext;
}

namespace vel::door::chat {

inline constexpr std::uint8_t kWhiteOnBlue = 0x1F;

// Row 1: the product name and version on blue.
void DrawTitle(DoorContext& door);
// Rows 2, 12, 14 and 24 of the split screen (borders only).
void DrawSplitBorders(DoorContext& door);
// Rows 2 to 24 of the vertical layout, the CTRL line included.
void DrawVerticalFrame(DoorContext& door);
// The name between the configured brackets (white), the left bracket at
// centre - length / 2.
void DrawOwnerName(DoorContext& door, int row, int centre, std::string_view name, std::int16_t colour);
// Row 13 of the split screen: the CTRL key line (key_line) or the hint (with
// the clock and chat timer when they are shown).
void DrawMiddleBar(DoorContext& door, bool key_line);
// A key hint on blue: "CTRL", the key letter and each word's first letter in
// light blue, the rest in white.
void WriteKeyHint(DoorContext& door, std::string_view text);

}  // namespace vel::door::chat
