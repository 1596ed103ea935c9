#pragma once
// The door's status bar on row 25 of the local screen: who is calling, his
// graphics, the chat mode, the node, the sound state, the line speed, the VIP
// mark and the minutes left. The caller never sees it.

#include <cstdint>
#include <string_view>

namespace vel::door {

struct DoorContext;

// Columns of the fields the door rewrites on their own.
inline constexpr int kStatusBarRow = 25;
inline constexpr int kSoundStateColumn = 56;
inline constexpr int kMinutesLeftColumn = 74;

// Where the SysOp's keys go, as the bar's mode field shows it: into his own
// chat window ("Normal"), or into the caller's ("Switch"). Only a two-window
// chat switches; every other screen draws the bar in the normal mode.
enum class TypingMode { kNormal, kSwitched };

// What the bar is drawn over: both screens, cleared first, or the chat screen
// file a chat has just shown, which stays.
enum class BarUnder { kClearedScreens, kChatScreenFile };

// Row 25 over what `under` says, the cursor left at (1, 1).
void DrawStatusBar(DoorContext& door, TypingMode mode, BarUnder under = BarUnder::kClearedScreens);

// Row 25 alone, over whatever the screen shows (after a display file).
void DrawStatusBarRow(DoorContext& door, TypingMode mode);

// "Off" or "On " at column 56, white on blue; the cursor stays where it is.
void ShowSoundState(DoorContext& door, bool sound_on);

// The minute tick's rewrite: the sound state and the minutes left.
void UpdateStatusBarTick(DoorContext& door);

// A note on row 25 for a moment (the caller sees nothing); the row comes back
// as it was.
void ShowStatusNote(DoorContext& door, std::string_view text);

}  // namespace vel::door
