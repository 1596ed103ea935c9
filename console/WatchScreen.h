#pragma once
// The watch's screen: every node with a door running, one line each (the
// node, the caller, what the door is doing), the page's reason under a node
// that pages or chats, the marked node in the page's colours, and the keys
// at the foot. The caller's name and reason go into the screen's cells as
// the door keeps them (code page 437), so the renderer shows each byte as
// its PC glyph, control codes and all, exactly as the attached console and
// --list do: nothing of them reaches the terminal as a control.

#include <string_view>

#include "console/NodeWatch.h"
#include "platform/Screen.h"

namespace vel::console {

// typed: the node number typed so far (digits), shown at the prompt.
void DrawWatch(platform::Screen& screen, const NodeWatch& watch, std::string_view typed);

// What the door is doing, as the node's line says it.
std::string DoingText(const WatchedNode& node);

}  // namespace vel::console
