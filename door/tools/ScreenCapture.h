#pragma once
// ALT-G: a copy of the chat appended to the capture file (screenGrabFile),
// one block a capture: a stamp line, then the two windows framed with the
// chat border characters, in the form of the layout in use. The file is a
// DOS text file for people to read, so a macro's expansion stands in it as
// the plain text the people saw.

#include <string>
#include <vector>

#include "common/ConfigRecord.h"
#include "platform/Clock.h"

namespace vel::door {

struct DoorContext;

// The two windows' stored lines, as the people read them: top and bottom
// (split screen) or left and right (vertical). Taken from the windows, never
// read back from the screen, where a line noise or the SysOp's own chat
// screen file may have drawn over them.
struct ChatText {
  std::vector<std::string> first;
  std::vector<std::string> second;
};

inline constexpr int kSplitWindowRows = 9;
inline constexpr int kVerticalRows = 20;

// One block with its stamp line, lines ended by CR LF.
std::string CaptureBlock(std::string_view product_and_version, const ChatBorder& border,
                         const platform::LocalTime& now, const ChatText& text, bool split);

// Appends the block and sounds the two tones. A file that cannot be written
// never ends the call: the status bar says so for a moment, the log gets a
// line, and the chat goes on.
void AppendCapture(DoorContext& door, bool split, const ChatText& text);

}  // namespace vel::door
