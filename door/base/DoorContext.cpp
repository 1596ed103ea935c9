/*
 * Carries the run's messages and its ends. Start-up lines are collected by Say for
 * ReportStartUpEnd, and both kinds of end leave by throwing SessionEnd, so destructors up the
 * stack still run. The log helpers do nothing while logOpen is false, so callers need not test it.
 */
#include "door/base/DoorContext.h"

#include <string>
#include <utility>

#include "common/ConsoleHelpers.h"
#include "door/base/CallEnds.h"
#include "platform/terminal/TerminalText.h"

namespace vel::door {

void Say(DoorContext& door, std::string_view text) {
  SayLine(door.host.screen, text);
  // Lines are kept only until the screen goes full-screen; what is said later is not part of the
  // start-up report.
  if (!door.host.screen.full_screen()) door.startUpLines.emplace_back(text);
}

std::string ReportStartUpEnd(DoorContext& door) {
  std::string report;
  for (const std::string& line : door.startUpLines) {
    // Blanks and the two CP437 dot characters are trimmed from both ends, and a line made only of
    // them is dropped.
    const auto first = line.find_first_not_of(" \xFA\xF9");
    if (first == std::string::npos) continue;
    const std::string text = line.substr(first, line.find_last_not_of(" \xFA\xF9") + 1 - first);
    LogStamped(door, std::string(kLogTag) + text);
    report += door.state.programName.str() + ": " + platform::terminal::Cp437TerminalText(text) + "\n";
  }
  return report;
}

void EndStartUp(DoorContext& door, int code) {
  SetBlink(door.host.screen, true);
  throw SessionEnd(code);
}

void EndSession(DoorContext& door, int code) {
  door.host.consoles.Release();
  // The exchange empties beforeEnd before the work runs, so work that itself ends the session is
  // not started a second time.
  if (const std::function<void()> work = std::exchange(door.beforeEnd, nullptr)) work();
  if (door.state.logOpen) {
    // The exit line has to be written before logOpen goes false, since LogStamped tests it.
    LogStamped(door, " VEL- " + door.state.caller.fullName.str() + " exited " + door.state.programName.str());
    door.log.Close();
    door.state.logOpen = false;
  }
  door.io.Shutdown();
  door.state.macros.clear();
  SetBlink(door.host.screen, true);
  throw SessionEnd(code);
}

// The watchdog's ends run the door's own, with their message boxes.
void IoSessionEnding::EndSession(int exit_code) {
  // Neither of these two calls returns, so the last line serves the other codes; its qualified
  // name reaches the free function instead of this method.
  if (exit_code == doorio::kCarrierLostExit) EndCarrierLost(door_);
  if (exit_code == doorio::kTimeUsedUpExit) EndTimeExpired(door_);
  vel::door::EndSession(door_, exit_code);
}

void LogCallerEvent(DoorContext& door, std::string_view text) {
  LogStamped(door, std::string(kLogTag) + door.state.caller.fullName.str() + std::string(text));
}

void LogStamped(DoorContext& door, std::string_view text) {
  if (door.state.logOpen) door.log.LogStamped(text);
}

void LogLine(DoorContext& door, std::string_view text) {
  if (door.state.logOpen) door.log.LogLine(text);
}

void WriteExitInfo(DoorContext& door) {
  if (UsesExitInfo(door)) door.exitInfo.Write();
}

}  // namespace vel::door
