/*
 * Takes the caller from the page header to an answered page, or ends the call. The limit, reason
 * and hours checks run in turn and share the session state; a refusal leaves from inside the
 * check, so the code after each one can rely on it having passed. RunPage then plays the tune, and
 * the answered flag it leaves behind decides whether RunPagingSequence returns to its caller or
 * hands over to EndNotAnswered, which never returns.
 */
#include "door/paging/PagingSequence.h"

#include "common/PcColours.h"
#include "door/base/Answers.h"
#include "door/base/BothScreens.h"
#include "door/base/CallEnds.h"
#include "door/base/DoorActivity.h"
#include "door/base/DoorContext.h"
#include "door/base/StatusBar.h"
#include "door/console/PageNotification.h"
#include "door/console/SysopConsole.h"
#include "door/message/LeaveMessage.h"
#include "door/message/MessageBaseReady.h"
#include "door/paging/Admission.h"
#include "door/paging/PageScreens.h"
#include "door/paging/PageTuneLoop.h"
#include "door/paging/PagingText.h"
#include "door/paging/ReasonInput.h"
#include "door/startup/DropFiles.h"

namespace vel::door {
namespace {

constexpr int kExitNotAnswered = 10;
constexpr std::int64_t kSettleMs = 600;
constexpr std::int64_t kNotAnsweredShownMs = 500;

void MarkPageStarted(DoorContext& door) {
  if (!UsesExitInfo(door)) return;
  auto& record = door.exitInfo.record();
  record.wantsChat = true;
  ++record.numberOfPages;
  WriteExitInfo(door);
  MarkWantsChat(door);
}

void RunPage(DoorContext& door) {
  auto& state = door.state;
  ShowPageScreen(door);
  LogCallerEvent(door, " paged the SysOp");
  // The outcome flags are cleared before the tune loop runs, because that loop reports its result
  // through them.
  state.answered = false;
  state.pageEndedBySysop = false;
  state.callerAborted = false;
  DrawCountdownBar(door);
  const ActivityScope paging(door, platform::DoorActivity::kPaging);
  TellConsolesPage(door, true);
  NotifyPage(door);
  PlayPageTune(door, state.pageTunePath);
  TellConsolesPage(door, false);
}

[[noreturn]] void EndNotAnswered(DoorContext& door) {
  const auto& state = door.state;
  const auto& config = door.config;
  LogCallerEvent(door, "'s page was not answered");
  // The base name has no extension: the caller's own (ANS or ASC) is added for the test, while
  // ShowFileByBase is given the base alone.
  const std::string not_avail = state.configDir + "NotAvail";
  const bool ansi = state.caller.ansi;
  if (door.host.files.Exists(not_avail + "." + state.caller.graphicsExt.str())) {
    DrawStatusBar(door, TypingMode::kNormal);
    door.io.ShowFileByBase(not_avail);
    NextKey(door);
    CheckCarrier(door);
    if (MessageBaseReady(door) && ansi) LeaveMessage(door, 1);
  } else {
    if (ansi) {
      door.io.WriteLine("", 1);
      door.io.SetColour(kWhite);
      door.io.WriteLine("", 1);
      door.io.ClearToEol();
      WriteFixedColoured(door, Centred(config.notHereString.str()));
      door.io.WriteLine("", 1);
      door.io.ClearToEol();
      WriteFixedColoured(door, Centred(config.leaveMessageString.str()));
      if (MessageBaseReady(door)) {
        // The question is put only to ANSI callers whose message base is ready; other callers just
        // see the text for half a second.
        if (WaitForYesNo(door) == 'Y') LeaveMessage(door, 0);
      } else {
        door.io.WriteLine("", 1);
      }
    } else {
      door.io.WriteLine("", 2);
      door.io.WriteLine(Centred(config.notHereString.str()), 1);
      door.io.WriteLine(Centred(config.leaveMessageString.str()), 1);
    }
    door.host.clock.SleepMs(kNotAnsweredShownMs);
  }
  // Closed before EndPage, since nothing after that call is reached.
  if (UsesExitInfo(door)) door.exitInfo.Close();
  EndPage(door, kExitNotAnswered);
}

}  // namespace

void RunPagingSequence(DoorContext& door) {
  auto& state = door.state;
  state.pageReason = "";
  MarkPageStarted(door);
  door.io.FlushOutput();
  // Keys typed before the page began are thrown away, so that they do not end up in the reason.
  door.io.PurgeInput();
  door.host.clock.SleepMs(kSettleMs);
  DrawStatusBar(door, TypingMode::kNormal);
  ShowPageHeader(door);
  // A caller without ANSI cannot be moved; his text simply follows on.
  if (state.caller.ansi) {
    door.io.GotoXY(1, 8);
  } else {
    door.host.screen.GotoXY(1, 8);
  }
  CheckPageLimit(door);
  WriteForCaller(door, Centred(door.config.pageReasonHeader.str()));
  DrawReasonBox(door);
  ReadPageReason(door);
  CheckPageReason(door);
  CheckPagingHours(door);
  // The sound flag is read after the reason input because Scroll Lock may have changed it there.
  // With sound off and no fake page configured, nothing is played and the page counts as
  // unanswered.
  if (state.soundOn || door.config.fakePage) {
    RunPage(door);
  } else {
    state.answered = false;
  }
  if (!state.answered) EndNotAnswered(door);
}

}  // namespace vel::door
