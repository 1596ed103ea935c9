/*
 * Passes each SysOp tool call on to the function that does the work and hands its result back
 * unchanged, so a caller needs only this one interface.
 */
#include "door/tools/SysopTools.h"

#include "door/tools/ScreenCapture.h"
#include "door/tools/ShellDrop.h"
#include "door/tools/TextViewer.h"
#include "door/tools/UserEditor.h"

namespace vel::door {

std::uint8_t EditCallerRecord(DoorContext& door) { return RunUserEditor(door); }
std::uint8_t ViewTextFile(DoorContext& door) { return RunTextViewer(door); }
std::uint8_t DropToDos(DoorContext& door, platform::KeySource typed_at) {
  return DropToShell(door, typed_at);
}
void CaptureChat(DoorContext& door, bool split, const ChatText& text) { AppendCapture(door, split, text); }

}  // namespace vel::door
