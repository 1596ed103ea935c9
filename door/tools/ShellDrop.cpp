/*
 * Lends the terminal where the key was typed to another program and then puts the local screen
 * back. DropToShell first asks whether that terminal can show a program, so a refusal leaves only
 * a status note behind. After that it tells both people, saves the screen, turns remote output off
 * and runs either the configured utility, if it is installed and the SysOp answers Y, or the
 * shell. What was changed is undone at the end in one place, ahead of the single redraw result.
 */
#include "door/tools/ShellDrop.h"

#include <optional>
#include <string>

#include "common/AsciiText.h"
#include "common/CharClass.h"
#include "common/ConsoleHelpers.h"
#include "door/base/Answers.h"
#include "door/base/DoorActivity.h"
#include "door/base/DoorContext.h"
#include "door/base/StatusBar.h"
#include "door/base/TextCodes.h"
#include "door/tools/ExternalPrograms.h"
#include "door/tools/SysopTools.h"
#include "door/tools/ToolScreen.h"

namespace vel::door {
namespace {

constexpr std::size_t kNoticeLength = 40;

// Looks up only the first word, the program itself; its parameters play no part. A blank setting
// gives no words, and the empty test must stay ahead of front().
bool UtilityInstalled(const DoorContext& door) {
  const auto words = SplitCommandLine(door.config.externalDosUtil.str());
  return !words.empty() && FindProgram(words.front(), door.host.files, door.host.env).has_value();
}

// The terminal ALT-J was typed at can show a program.
bool CanShowProgram(DoorContext& door, platform::KeySource typed_at) {
  if (typed_at.own_terminal()) return door.host.processes.HasSysopTerminal();
  return door.host.consoles.CanRunProgram(typed_at);
}

// Y or N typed where ALT-J was (case ignored); a key from anywhere else is
// no answer. A hang-up or the BBS's end request meanwhile ends the call.
bool AnswerIsYes(DoorContext& door, platform::KeySource typed_at) {
  for (;;) {
    const platform::KeyEvent key = NextSysopKey(door);
    if (key.extended || key.source != typed_at) continue;
    const char answer = static_cast<char>(UpperCaseAscii(std::string(1, static_cast<char>(key.code)))[0]);
    if (answer == 'Y') return true;
    if (answer == 'N') return false;
  }
}

}  // namespace

std::uint8_t DropToShell(DoorContext& door, platform::KeySource typed_at) {
  auto& screen = door.host.screen;
  if (!CanShowProgram(door, typed_at)) {
    ShowStatusNote(door,
                   typed_at.own_terminal()
                       ? " ALT-J: no shell here - this door's terminal is not the SysOp's own"
                       : " ALT-J: no shell here - this console has not told the door its terminal size");
    return 0;
  }
  const ActivityScope shell(door, platform::DoorActivity::kShell);
  // Written before the screen is saved and remoteOutput goes off: the notice can thus reach the
  // caller too, and Restore brings it back with the chat.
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
    if (AnswerIsYes(door, typed_at)) {
      // The SysOp's terminal shows what runs while the caller has the line.
      RunExternal(
          door, door.config.externalDosUtil.str(), ProgramUser::kCaller, typed_at,
          "The caller is in " + door.config.externalDosUtil.str() + "; the chat comes back when it ends");
      utility_ran = true;
    }
  }
  if (!utility_ran) {
    const std::string line = "Type EXIT\x11\xC4\xD9 To Return To " + door.state.programName.str();
    screen.Write("\r\n\r\n");
    WriteClassColoured(screen, line);
    screen.Write("\r\n");
    RunExternal(door, "", ProgramUser::kSysop, typed_at, line);
  }

  SetBlink(screen, false);
  chat.Restore(screen);
  // The value found at the start goes back, not a plain true, since output may have been off
  // already.
  io.remoteOutput = remote_output;
  return kRedrawChat;
}

}  // namespace vel::door
