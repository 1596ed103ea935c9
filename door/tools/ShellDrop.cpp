#include "door/tools/ShellDrop.h"

#include <string>

#include "common/AsciiText.h"
#include "common/CharClass.h"
#include "common/ConsoleHelpers.h"
#include "door/DoorContext.h"
#include "door/SysopTools.h"
#include "door/TextCodes.h"
#include "door/chat/ChatWait.h"
#include "door/tools/ExternalPrograms.h"
#include "door/tools/ToolScreen.h"

namespace vel::door {
namespace {

constexpr std::size_t kNoticeLength = 40;

bool UtilityInstalled(const DoorContext& door) {
  const auto words = SplitCommandLine(door.config.externalDosUtil.str());
  return !words.empty() && FindProgram(words.front(), door.host.files, door.host.env).has_value();
}

// Y or N from the local keyboard (case ignored); a hang-up or the BBS's end
// request meanwhile ends the call.
bool AnswerIsYes(DoorContext& door) {
  for (;;) {
    const std::uint8_t key = chat::ReadSysopKey(door);
    if (key == 0) {
      chat::ReadSysopKey(door);  // the scan code of an extended key
      continue;
    }
    const char answer = static_cast<char>(UpperCaseAscii(std::string(1, static_cast<char>(key)))[0]);
    if (answer == 'Y') return true;
    if (answer == 'N') return false;
  }
}

}  // namespace

std::uint8_t DropToShell(DoorContext& door) {
  auto& screen = door.host.screen;
  if (!door.host.processes.HasSysopTerminal() && !door.host.consoles.CanRunProgram()) {
    ShowStatusNote(door, " ALT-J: no shell here - this door's terminal is not the SysOp's own");
    return 0;
  }
  WriteChatNotice(door, ExpandTextCodes(door.config.dropToDosString.str(), door), kNoticeLength);
  const SavedScreen chat(screen);
  auto& io = door.io.state;
  const bool remote_output = io.remoteOutput;
  io.remoteOutput = false;
  SetBlink(screen, true);

  bool utility_ran = false;
  screen.SetTextAttr(7);
  screen.ClrScr();
  if (UtilityInstalled(door)) {
    screen.Write("\r\n\r\n");
    WriteClassColoured(screen, "Invoke External Remote-User Drop To Dos Utility? (y/n) (> ");
    if (AnswerIsYes(door)) {
      // The SysOp's terminal shows what runs while the caller has the line.
      RunExternal(door, door.config.externalDosUtil.str(), ProgramUser::kCaller,
                  "The caller is in " + door.config.externalDosUtil.str() + "; the chat comes back when it ends");
      utility_ran = true;
    }
  }
  if (!utility_ran) {
    const std::string line = "Type EXIT\x11\xC4\xD9 To Return To " + door.state.programName.str();
    screen.Write("\r\n\r\n");
    WriteClassColoured(screen, line);
    screen.Write("\r\n");
    RunExternal(door, "", ProgramUser::kSysop, line);
  }

  SetBlink(screen, false);
  chat.Restore(screen);
  io.remoteOutput = remote_output;
  return kRedrawChat;
}

}  // namespace vel::door
