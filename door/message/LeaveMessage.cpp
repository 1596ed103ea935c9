#include "door/message/LeaveMessage.h"

#include "common/ConsoleHelpers.h"
#include "common/PcColours.h"
#include "door/base/Answers.h"
#include "door/base/BothScreens.h"
#include "door/base/DoorActivity.h"
#include "door/base/DoorContext.h"
#include "door/base/StatusBar.h"
#include "door/message/EditorFiles.h"
#include "door/message/MessageEditor.h"
#include "door/message/PostMessages.h"
#include "door/tools/ExternalPrograms.h"
#include "msgbase/MessagePosting.h"

namespace vel::door {
namespace {

constexpr int kExitMessageLeft = 6;
constexpr std::int64_t kClosingShownMs = 500;

// The flow is offered to callers with ANSI; one without still gets plain
// text, since the door's own editor serves him too.
void WriteIn(DoorContext& door, std::uint8_t colour, std::string_view text) {
  SetCallerColour(door, colour);
  door.io.Write(text);
}

// The editor: the BBS's, run for the caller, or the door's own when none is
// configured (an empty command line would otherwise start a command shell
// for the caller). Whether the text came from the door's own editor.
bool RunEditor(DoorContext& door) {
  DrawStatusBar(door, TypingMode::kNormal);
  door.io.WriteLine("", 2);
  if (door.config.externalEditor.str().empty()) {
    // The receiver as the message's header will name him.
    EditMessage(door, msgbase::NameCase(MessageReceiver(door)), door.state.pageReason.str());
    return true;
  }
  WriteForCaller(door, "Swapping Out For External Message Editor.. ");
  // Whatever the editor did, the texts it left are posted.
  RunForCaller(door, door.config.externalEditor.str());
  return false;
}

void ShowClosingScreen(DoorContext& door) {
  DrawStatusBar(door, TypingMode::kNormal);
  door.io.WriteLine("", 1);
  const std::string name = door.state.programName.str();
  WriteIn(door, kLightGray, "Thank yo");
  WriteIn(door, kWhite, "u for using ");
  WriteIn(door, kLightBlue, name.substr(0, 2));
  WriteIn(door, kLightCyan, name.substr(std::min<std::size_t>(2, name.size()), 2));
  WriteIn(door, kWhite, name.substr(std::min<std::size_t>(4, name.size())) + " ");
  WriteIn(door, kLightBlue, "v" + door.state.version.str());
  door.io.WriteLine("", 2);
  WriteIn(door, kWhite, "Now Returning To ");
  WriteIn(door, kLightBlue, door.config.bbsName.str());
  door.io.WriteLine("", 1);
  door.host.clock.SleepMs(kClosingShownMs);
}

// The run ends here with its own code; the log gets no exit line.
[[noreturn]] void EndMessageLeft(DoorContext& door) {
  SetBlink(door.host.screen, true);
  door.host.screen.ClrScr();
  if (door.state.logOpen) {
    door.log.Close();
    door.state.logOpen = false;
  }
  door.io.Shutdown();
  throw SessionEnd(kExitMessageLeft);
}

}  // namespace

void LeaveMessage(DoorContext& door, int mode) {
  SetBlink(door.host.screen, true);
  door.io.FlushOutput();
  if (mode == 1) {
    ClearBothScreens(door);
    SetCallerColour(door, kWhite);
    door.io.WriteLine("", 2);
    WriteForCaller(door, "Would You Like To Leave The SysOp A Message? (Y/n) : ");
    if (WaitForYesNo(door) == 'N') return;
  }
  const ActivityScope message(door, platform::DoorActivity::kMessage);
  WriteMsgInf(door);
  PostingRequest request;
  request.excluded_files = KeepLeftoverMessageTexts(door);
  request.from_built_in_editor = RunEditor(door);
  PostLeftMessages(door, request);
  ShowClosingScreen(door);
  EndMessageLeft(door);
}

}  // namespace vel::door
