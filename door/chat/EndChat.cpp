/*
 * Shows the thank-you text, waits a moment, resets the local screen and ends the session.
 * CloseTwoWindowChat and CallerEscape both lead into EndChat, which does not come back, so nothing
 * placed after it runs. CallerEscape returns to its chat only when the caller may not leave.
 */
#include "door/chat/EndChat.h"

#include <string>

#include "common/CharClass.h"
#include "common/ConsoleHelpers.h"
#include "common/PcColours.h"
#include "door/base/CallEnds.h"
#include "door/base/DoorContext.h"
#include "door/base/StatusBar.h"

namespace vel::door::chat {
namespace {

constexpr std::int64_t kThankYouShownMs = 700;

}  // namespace

// Text is gathered into runs and written when the class changes, so a colour is set once per run
// and not once per character. Characters of class kNone, such as a leading one, stay in the colour
// already set.
void WriteFixedClassColoured(DoorContext& door, std::string_view text) {
  CharClass previous = CharClass::kNone;
  std::string run;
  for (char c : text) {
    const CharClass cls = CharClassOf(static_cast<std::uint8_t>(c));
    if (cls != CharClass::kNone && cls != previous) {
      if (!run.empty()) door.io.Write(run);
      run.clear();
      door.io.SetColour(static_cast<std::uint8_t>(FixedClassColour(cls)));
      previous = cls;
    }
    run += c;
  }
  // No class change follows the last run, so it is written here.
  if (!run.empty()) door.io.Write(run);
}

void EndChat(DoorContext& door, TypingMode typing) {
  auto& state = door.state;
  DrawStatusBar(door, typing);
  const std::string product = state.programName.str();
  if (state.caller.ansi) {
    door.io.SetColour(kWhite);
    door.io.WriteLine("", 1);
    WriteFixedClassColoured(door, "Thank you for using " + product + " v" + state.version.str());
    door.io.WriteLine("", 2);
    WriteFixedClassColoured(door, "Now Returning To ");
    // The mask keeps the foreground: 0x1F becomes 0x0F.
    door.io.SetColour(static_cast<std::uint8_t>(door.config.colourSysNumbers & 0x0F));
    door.io.Write(door.config.bbsName.str());
  } else {
    door.host.screen.SetTextAttr(kWhite);
    door.io.WriteLine("Thank you for using " + product, 1);
    door.io.WriteLine("Now Returning To " + door.config.bbsName.str(), 1);
  }
  door.host.clock.SleepMs(kThankYouShownMs);
  door.host.screen.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
  door.host.screen.ClrScr();
  SetBlink(door.host.screen, true);
  EndSession(door, 0);
}

void CloseTwoWindowChat(DoorContext& door) {
  const std::string screen_file = door.state.configDir + "ChatClr.Ans";
  // Without ANSI or without the file the chat goes straight to the thank-you text.
  if (door.state.caller.ansi && door.host.files.Exists(screen_file)) door.io.ShowFile(screen_file);
  EndChat(door, TypingMode::kNormal);
}

bool CallerMayEscape(const DoorContext& door) {
  // Local mode rules out the escape even where either of the other two conditions holds.
  return !door.state.localMode && (door.config.allowRemoteExit || CallerIsMaker(door));
}

void CallerEscape(DoorContext& door, std::uint8_t& key, TypingMode typing) {
  if (!CallerMayEscape(door)) {
    // The key is passed by reference, so the calling chat sees 0 in place of the ESC.
    key = 0;
    return;
  }
  door.host.screen.ClrScr();
  EndChat(door, typing);
}

}  // namespace vel::door::chat
