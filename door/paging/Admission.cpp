/*
 * Decides whether a page may go on, in three checks that either return or finish through EndPage,
 * which does not come back. Each refusal logs its cause, shows a text laid out for ANSI or plain
 * terminals, and may offer the caller to leave a message instead. The page count and the reason
 * are exchanged with the BBS through the exit info record, where that is in use. Outside the
 * paging hours the right emergency password is the one way a refused caller can still go on.
 */
#include "door/paging/Admission.h"

#include <string>

#include "common/AsciiText.h"
#include "common/CharClass.h"
#include "common/PcColours.h"
#include "door/base/Answers.h"
#include "door/base/BothScreens.h"
#include "door/base/CallEnds.h"
#include "door/base/DoorContext.h"
#include "door/base/PageHours.h"
#include "door/base/StatusBar.h"
#include "door/base/TextCodes.h"
#include "door/message/LeaveMessage.h"
#include "door/message/MessageBaseReady.h"
#include "door/paging/PagingText.h"

namespace vel::door {
namespace {

constexpr int kExitNotAnswered = 10;
constexpr int kExitPageLimit = 11;
constexpr int kExitShortReason = 12;
constexpr int kExitOutOfHours = 13;

constexpr std::int64_t kBeforeHangUpMs = 3000;
constexpr std::int64_t kShortReasonShownMs = 500;
constexpr std::int64_t kInvalidPasswordShownMs = 1000;
constexpr std::size_t kPasswordInputLength = 20;

constexpr int kOutOfHoursLine = 13;
constexpr int kEmergencyLine = 21;

void LineEnds(DoorContext& door, int n) { door.io.WriteLine("", n); }

// A line end and a cleared line, then the offer.
void OfferMessageBelow(DoorContext& door) {
  LineEnds(door, 1);
  door.io.ClearToEol();
  OfferMessage(door);
}

void ShowOutOfHoursTexts(DoorContext& door) {
  const auto& config = door.config;
  // A window lacking its start or end counts as none, and then tomorrowString is shown in place of
  // pageTimeString.
  const PagingWindow window = NextPagingWindow(config.pageHours, door.host.clock.Now());
  const std::string window_text = !window.start.empty() && !window.end.empty() ? config.pageTimeString.str()
                                                                               : config.tomorrowString.str();
  constexpr std::string_view kOutside = "                    You Have Paged Outside Of Paging Hours";
  constexpr std::string_view kLeave = "               Please Leave The SysOp A Message If It's Important";
  // ANSI callers get the texts on fixed rows, which RunEmergencyPage relies on when it puts its
  // prompt on row 21 and later clears rows 12 to 22; plain terminals just scroll.
  if (door.state.caller.ansi) {
    door.io.GotoXY(1, kOutOfHoursLine);
    WriteFixedColoured(door, kOutside);
    LineEnds(door, 1);
    door.io.GotoXY(1, kOutOfHoursLine + 1);
    WriteFixedColoured(door, kLeave);
    LineEnds(door, 2);
    WriteFixedColoured(door, Centred(window_text));
    LineEnds(door, 1);
  } else {
    SetCallerColour(door, kLightCyan);
    LineEnds(door, 2);
    door.io.WriteLine(kOutside, 1);
    door.io.WriteLine(kLeave, 1);
    LineEnds(door, 1);
    door.io.WriteLine(Centred(window_text), 1);
  }
}

// The input takes 20 characters, or as many as the configuration holds when
// the password is longer: a longer password could otherwise never be given.
int PasswordInputLength(const DoorContext& door) {
  // A password of up to 20 characters leaves the field at 20; one of 21 or more widens it to the
  // full capacity of the configuration field, so the field's width does not give the password's
  // exact length.
  const auto& password = door.config.emergencyPassword;
  return static_cast<int>(password.size() > kPasswordInputLength ? password.kCapacity : kPasswordInputLength);
}

std::string ReadPassword(DoorContext& door) {
  // The mask is shared I/O state, so it must go back to 0 after the read, or later input would be
  // echoed as asterisks too.
  door.io.state.echoMask = '*';
  std::string typed = door.io.ReadLine(PasswordInputLength(door), true);
  door.io.state.echoMask = 0;
  return typed;
}

// Returns when the right password was given; every other outcome ends the call.
void RunEmergencyPage(DoorContext& door) {
  const bool ansi = door.state.caller.ansi;
  if (ansi) {
    door.io.GotoXY(1, kEmergencyLine);
    WriteFixedColoured(door, " Emergency Page The SysOp? (y/N) [Password Required] : ");
  } else {
    LineEnds(door, 2);
    door.io.Write(" Emergency Page The SysOp? (y/N) [Password Required] :");
  }
  // Declining ends the call with the out-of-hours code, whether or not a message can be offered
  // first.
  if (WaitForYesNo(door) == 'N') {
    if (MessageOfferPossible(door)) OfferMessageBelow(door);
    EndPage(door, kExitOutOfHours);
  }
  LogCallerEvent(door, " attempted an emergency page");
  if (ansi) {
    door.io.GotoXY(1, kEmergencyLine);
    door.io.ClearToEol();
    WriteFixedColoured(door, " Password : ");
    door.io.SetColour(kLightCyan);
  } else {
    LineEnds(door, 1);
    door.io.Write("\r Password : ");
  }
  // The typed password is compared and forgotten: never logged, shown or kept.
  const bool right = ReadPassword(door) == UpperCaseAscii(door.config.emergencyPassword.str());
  if (!right) {
    if (ansi) {
      door.io.GotoXY(1, kEmergencyLine);
      door.io.ClearToEol();
      // Column 13 is where the typing began, as " Password : " fills the first 12 columns.
      door.io.GotoXY(13, kEmergencyLine);
      door.io.SetColour(kLightBlue);
      door.io.Write("Invalid Password");
    } else {
      door.io.Write(" Invalid Password");
    }
    door.host.clock.SleepMs(kInvalidPasswordShownMs);
    LogCallerEvent(door, " entered invalid password");
    if (MessageOfferPossible(door)) OfferMessageBelow(door);
    EndPage(door, kExitOutOfHours);
  }
  // PageLoop plays the tune with this flag, so an emergency page is heard even if the sound was
  // off before.
  door.state.soundOn = true;
  if (ansi) {
    // Clears the out-of-hours texts and the password row, since the page goes on using this part
    // of the screen.
    for (int y = 12; y <= 22; ++y) {
      door.io.GotoXY(1, y);
      door.io.ClearToEol();
    }
    door.io.GotoXY(1, kOutOfHoursLine);
    // The label with its brackets is 16 characters wide, so 32 blanks before it centre it on 80
    // columns.
    door.io.Write(std::string(32, ' '));
    door.io.SetColour(kLightBlue);
    door.io.Write("[");
    door.io.SetColour(kWhite);
    door.io.Write("Emergency Page");
    door.io.SetColour(kLightBlue);
    door.io.Write("]");
  }
}

}  // namespace

// Returns after either answer; the callers end the call themselves with the exit code that fits
// their case.
void OfferMessage(DoorContext& door) {
  WriteFixedColoured(door, Centred(door.config.leaveMessageString.str()));
  if (WaitForYesNo(door) == 'Y') LeaveMessage(door, 0);
}

void CheckPageLimit(DoorContext& door) {
  if (!UsesExitInfo(door)) return;
  const auto& config = door.config;
  // The limit itself is still allowed: with maxPages 3 a count of 3 goes on and a count of 4 is
  // refused.
  if (static_cast<int>(door.exitInfo.record().numberOfPages) <= config.maxPages) return;
  LogCallerEvent(door, " exceeded pages per session limit");
  // No reason has been typed at this point, and PostLeftMessages hands pageReason to the posting,
  // so it has to be filled before a message is offered.
  door.state.pageReason = "Comment From User - Page Limit Exceeded";
  WriteForCaller(door, Centred("You Have Exceeded Your Limit Of " + std::to_string(config.maxPages) +
                               " Pages Per Call"));
  LineEnds(door, 1);
  // The hang-up setting takes precedence over the message offer. A caller who gets the offer
  // leaves with code 10, whatever he answers; the other two ways out use code 11.
  if (MessageOfferPossible(door) && !config.pageExceededHangup) {
    OfferMessage(door);
    EndPage(door, kExitNotAnswered);
  }
  if (config.pageExceededHangup) {
    door.io.WriteLine(std::string(21, ' ') + "Your Connection Will Now Be Terminated!", 3);
    // Gives the caller three seconds to read the text, which he could not do once the line has
    // dropped.
    door.host.clock.SleepMs(kBeforeHangUpMs);
    LogCallerEvent(door, " modem connection was terminated");
    door.io.HangUpModem(door.state.caller.commPort);
    EndPage(door, kExitPageLimit);
  }
  door.io.Write(std::string(23, ' ') + "Press ENTER To Return To The BBS : ");
  WaitForEnter(door);
  EndPage(door, kExitPageLimit);
}

void CheckPageReason(DoorContext& door) {
  auto& state = door.state;
  // The reason goes into the record before its length is judged; a short one is taken out again
  // below.
  if (UsesExitInfo(door)) {
    door.exitInfo.record().pageReason = state.pageReason.str();
    WriteExitInfo(door);
  }
  LogCallerEvent(door, " entered this reason for chat:");
  LogLine(door, ": " + state.pageReason.str());
  // With a required length of 10, nine characters are refused and ten pass; a setting of 0 accepts
  // even an empty reason.
  if (static_cast<int>(state.pageReason.size()) >= door.config.pageReasonLength) return;
  if (UsesExitInfo(door)) {
    // Blanks the reason and withdraws the wish to chat, so the BBS does not read a refused page as
    // a pending one.
    door.exitInfo.record().pageReason = "";
    door.exitInfo.record().wantsChat = false;
    WriteExitInfo(door);
  }
  LogCallerEvent(door, " entered a short page reason");
  constexpr std::string_view kTooShort = "                           Page Reason Not Long Enough";
  if (state.caller.ansi) {
    door.io.GotoXY(1, 12);
    door.io.ClearToEol();
    door.io.GotoXY(1, 13);
    door.io.ClearToEol();
    WriteFixedColoured(door, kTooShort);
  } else {
    SetCallerColour(door, kLightCyan);
    LineEnds(door, 2);
    door.io.Write(kTooShort);
  }
  LineEnds(door, 1);
  door.host.clock.SleepMs(kShortReasonShownMs);
  EndPage(door, kExitShortReason);
}

void CheckPagingHours(DoorContext& door) {
  const auto& state = door.state;
  const auto& config = door.config;
  // Local mode, ignoreHours or an open paging window each suffice to let the page through without
  // a log line.
  if (state.localMode || state.ignoreHours || PageAllowedAt(config.pageHours, door.host.clock.Now())) return;
  LogCallerEvent(door, " paged out of scheduled hours");
  // The name has no extension: the test below adds the caller's graphics extension, while
  // ShowFileByBase is given the bare base.
  const std::string out_hours = state.configDir + "OutHours";
  // This branch always ends the call without asking for a password, so it is taken only when none
  // is configured; otherwise the emergency page could not be reached.
  if (config.emergencyPassword.empty() &&
      door.host.files.Exists(out_hours + "." + state.caller.graphicsExt.str())) {
    DrawStatusBar(door, TypingMode::kNormal);
    door.io.ShowFileByBase(out_hours);
    NextKey(door);
    if (MessageBaseReady(door)) {
      // The caller may have hung up while the screen waited for a key, so the carrier is checked
      // before a message is started.
      CheckCarrier(door);
      if (state.caller.ansi) LeaveMessage(door, 1);
    }
    EndPage(door, kExitOutOfHours);
  }
  ShowOutOfHoursTexts(door);
  // Callers below the emergency security level are not told that an emergency page exists; they go
  // straight to the message offer.
  if (!config.emergencyPassword.empty() && state.caller.securityLevel >= config.emergencySecurity) {
    RunEmergencyPage(door);
    // Reached only after the right password, so returning here lets the page go on.
    return;
  }
  if (MessageOfferPossible(door)) {
    OfferMessageBelow(door);
  } else {
    constexpr std::string_view kPressEnter = "                       Press Enter To Return To The BBS";
    if (state.caller.ansi) {
      LineEnds(door, 1);
      door.io.ClearToEol();
      WriteFixedColoured(door, kPressEnter);
    } else {
      door.io.Write("\r\r" + std::string(kPressEnter));
    }
    WaitForEnter(door);
  }
  EndPage(door, kExitOutOfHours);
}

}  // namespace vel::door
