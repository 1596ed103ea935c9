#pragma once
// What both screens show while a caller pages: the page header, the reason
// box, the page screen with its key legend and the countdown bar.

#include <cstdint>

namespace vel::door {

struct DoorContext;

// The colour that stands out against the reason bar's colour.
std::uint8_t ContrastColour(std::uint8_t reason_bar_colour);

// PAGEHDR.ANS / PAGEHDR.ASC from the configuration directory, or the
// built-in header with the logo and the version.
void ShowPageHeader(DoorContext& door);
// The box around the reason's input field on lines 9 to 11 (a caller
// without ANSI gets a plain top line); leaves the cursor where typing starts.
void DrawReasonBox(DoorContext& door);
// pageSysopString, the SysOp's key legend (local) and the caller's Ctrl-K
// hint (remote).
void ShowPageScreen(DoorContext& door);
// "[", one shaded cell per second of the page, "]"; the cursor goes back to
// the first cell, which the page loop fills second by second.
void DrawCountdownBar(DoorContext& door);

}  // namespace vel::door
