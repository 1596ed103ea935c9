#pragma once
// The tools the SysOp starts from a chat. Each returns the key the chat keeps
// in its key variables afterwards: 0 for nothing more to do, kRedrawChat to
// draw the chat screen again.

#include <cstdint>

#include "door/tools/ScreenCapture.h"
#include "platform/Keyboard.h"

namespace vel::door {

struct DoorContext;

// CTRL-R, as the chat's own redraw key: what a tool returns, and a window
// over the chat leaves in the key variables, for the chat to draw its screen
// again.
inline constexpr std::uint8_t kRedrawChat = platform::key::kCtrlR;

std::uint8_t EditCallerRecord(DoorContext& door);  // ALT-E
std::uint8_t ViewTextFile(DoorContext& door);      // ALT-T
// ALT-J, pressed where typed_at says (the shell runs there only).
std::uint8_t DropToDos(DoorContext& door, platform::KeySource typed_at);
// ALT-G: split is true from the split-screen chat; text holds the windows'
// lines. The chat simply goes on.
void CaptureChat(DoorContext& door, bool split, const ChatText& text);

}  // namespace vel::door
