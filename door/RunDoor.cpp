/*
 * Carries one call from start-up to the exit code. RunDoor builds the shared DoorContext, runs
 * start-up and hands over to RunSessionFlow, which opens the line, logs the start, switches to the
 * full screen and goes through paging, unless the chat is forced, to the chat. Endings at any
 * depth travel as exceptions to RunDoor's two handlers, so code after a call that ends the session
 * does not run.
 */
#include "door/RunDoor.h"

#include "common/AsciiText.h"
#include "common/CharClass.h"
#include "common/ConsoleHelpers.h"
#include "common/RunTimeErrorReport.h"
#include "door/base/DoorContext.h"
#include "door/base/NoSoundNotice.h"
#include "door/chat/ChatFlow.h"
#include "door/console/SysopConsole.h"
#include "door/paging/PagingSequence.h"
#include "door/startup/DropFiles.h"
#include "door/startup/StartUp.h"

namespace vel::door {

void LogDoorStarted(DoorContext& door) {
  const auto& state = door.state;
  LogStamped(door, std::string(kLogTag) + state.programName.str() + " v" + state.version.str() +
                       " Executed - Node " + std::to_string(state.caller.nodeNumber));
  if (state.callerBehindLocalDropFile) {
    LogStamped(door, std::string(kLogTag) +
                         "Warning : DOOR32.SYS says local, but line 2 names an open socket - "
                         "the caller is on standard input/output");
  }
  // configDir is joined to the name as it is, so it must already end in a separator.
  if (door.host.files.Exists(state.configDir + "Random.Cfg")) {
    LogStamped(door,
               std::string(kLogTag) + "Random PageTune Selected : " + UpperCaseAscii(state.pageTunePath));
  }
}

namespace {

constexpr std::int64_t kStartUpLinesShownMs = 60;

// The texts are code page 437 bytes. The space after \xFA also ends the hex escape: a D directly
// behind it would be read as a further digit.
std::string MultitaskerLine(const doorio::DoorIoState& io) {
  switch (io.multitasker) {
    case doorio::Multitasker::kDesqview:
      return "\xFA DESQview Detected (Window " + std::to_string(io.desqviewWindow) + " ) \xFA";
    case doorio::Multitasker::kOs2:
      return "\xFA OS/2 Detected \xFA";
    case doorio::Multitasker::kWindows:
      return "\xFA Windows Detected \xFA";
    case doorio::Multitasker::kNone:
      break;
  }
  return "\xFA No Multitasker Detected \xFA";
}

}  // namespace

void RunSessionFlow(DoorContext& door) {
  auto& state = door.state;
  state.dayOfWeek = static_cast<std::uint16_t>(door.host.clock.Now().day_of_week);
  // Everything below needs the open line, so EndStartUp must not return.
  if (!door.io.Open(LineRequest(state), state.caller.minutesLeft)) {
    Say(door, "\xFA Fossil Driver Not Loaded / Unable To Open Fossil Driver.");
    EndStartUp(door, 1);
  }
  door.io.state.ansi = state.caller.ansi;
  Say(door, MultitaskerLine(door.io.state));
  if (door.io.state.shareLoaded) Say(door, "\xFA SHARE detected \xFA");
  // The pause lets the SysOp read those lines; a door whose screen nobody
  // sees (headless, no console yet) goes on to its caller at once.
  if (door.host.screen.has_renderer()) door.host.clock.SleepMs(kStartUpLinesShownMs);
  // Logged only after the line has opened, so a failed open leaves no "Executed" entry.
  LogDoorStarted(door);
  OpenSysopConsole(door);
  // The layer speaks ANSI to every caller from here on; callers without ANSI
  // are served by the paging and line-chat code that knows it.
  door.host.screen.BeginFullScreen();
  door.io.ClearScreen();
  // RunDoor turns blinking on again after reporting a run-time error.
  SetBlink(door.host.screen, false);
  if (state.forcedChat) {
    LogStamped(door,
               std::string(kLogTag) + "Forced chat initiated by SysOp with " + state.caller.fullName.str());
  } else {
    RunPagingSequence(door);
    // Reached only when the paging sequence returns; an ending thrown inside it skips this. Both
    // fields are cleared before WriteExitInfo, or the old request and page count would be written
    // out.
    if (UsesExitInfo(door)) {
      door.exitInfo.record().wantsChat = false;
      door.exitInfo.record().numberOfPages = 0;
      WriteExitInfo(door);
    }
  }
  MakeMacroTable(state);
  chat::ChatMemory chat_memory;
  // Must leave by an exception: returning from here would run off the end of a [[noreturn]]
  // function, which is undefined behaviour.
  RunChat(door, chat_memory);
}

int RunDoor(platform::Host& host, const std::vector<std::string>& args, std::string* start_up_end) {
  // Stands outside the try so that the handlers can still use it. The notice is declared after it
  // and so is destroyed first, while the context it was given still exists.
  DoorContext door(host);
  const NoSoundNotice no_sound_notice(door);
  try {
    door.io.DetectEnvironment();
    StartUp(door, args);
    RunSessionFlow(door);
  } catch (const SessionEnd& end) {
    // Before BeginFullScreen the ending still belongs to start-up and gets a report.
    // ReportStartUpEnd runs even when start_up_end is null; only handing the text over is skipped.
    if (!host.screen.full_screen()) {
      std::string report = ReportStartUpEnd(door);
      if (start_up_end != nullptr) *start_up_end = std::move(report);
    }
    return end.exit_code();
  } catch (const platform::RunTimeError& error) {
    // Unlike a SessionEnd, this is reported on the screen at whatever stage it happens, and
    // start_up_end stays untouched.
    const int code = ReportRunTimeError(host.screen, error);
    SetBlink(host.screen, true);
    return code;
  }
}

}  // namespace vel::door
