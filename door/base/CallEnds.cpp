#include "door/base/CallEnds.h"

#include <random>
#include <string>
#include <string_view>

#include "common/AsciiText.h"
#include "common/CharClass.h"
#include "common/ConsoleHelpers.h"
#include "common/PcColours.h"
#include "door/base/DoorContext.h"
#include "door/base/MessageBox.h"
#include "door/base/StatusBar.h"
#include "doorio/SessionEnding.h"
#include "platform/Keyboard.h"

namespace vel::door {
namespace {

constexpr std::int64_t kBoxShownMs = 1500;
constexpr std::int64_t kTimeExpiredShownMs = 1900;
constexpr std::int64_t kCarrierLostSettleMs = 700;
constexpr std::int64_t kThankYouShownMs = 700;
constexpr std::uint8_t kNormalColour = 7;

// The maker's name the bell and the caller's ESC compare with: empty, and an
// empty name matches nobody.
constexpr std::string_view kMakerName;

struct Note {
  int frequency_hz;
  std::int64_t length_ms;
};
constexpr Note kBellTune[] = {{602, 100}, {676, 100}, {534, 90}, {268, 90}, {402, 110}};

constexpr int kNoiseMaxLength = 30;
constexpr int kNoiseFirstCode = 147;
constexpr int kNoiseCodeSpread = 127;
constexpr int kNoiseMaxColumn = 79;
constexpr int kNoiseMaxLine = 22;

void WholeScreen(DoorContext& door) {
  door.host.screen.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
}

// Hangs up, once more when the carrier stayed.
void HangUp(DoorContext& door) {
  const int port = door.state.caller.commPort;
  if (!door.io.HangUpModem(port)) door.io.HangUpModem(port);
}

[[noreturn]] void ClearAndEnd(DoorContext& door, int code) {
  WholeScreen(door);
  door.io.ClearScreen();
  SetBlink(door.host.screen, true);
  EndSession(door, code);
}

void WriteColoured(DoorContext& door, std::uint8_t colour, std::string_view text) {
  door.io.SetColour(colour);
  door.io.Write(text);
}

}  // namespace

bool CallerIsMaker(const DoorContext& door) {
  return !kMakerName.empty() &&
         UpperCaseAscii(door.state.caller.fullName.str()) == UpperCaseAscii(kMakerName);
}

void HangUpCaller(DoorContext& door) {
  door.host.consoles.Release();
  // On standard I/O the BBS holds the caller's connection: the door can only
  // go back to it, which the SysOp should know.
  if (door.state.connection.kind == platform::ConnectionRequest::Kind::kStdio && !door.state.localMode)
    ShowStatusNote(door, " ALT-H: a stdio door cannot hang up - the BBS holds the line; back to the BBS");
  ShowMessageBox(door, "     SysOp Key: ALT-H     ", "    Terminating Caller   ");
  door.host.clock.SleepMs(kBoxShownMs);
  door.io.SetColour(kNormalColour);
  HangUp(door);
  ClearAndEnd(door, 0);
}

void LockOutCaller(DoorContext& door) {
  door.host.consoles.Release();
  ShowMessageBox(door, "    SysOp Key : ALT-B     ", "    Security Lockout!    ");
  door.host.clock.SleepMs(kBoxShownMs);
  door.io.SetColour(kNormalColour);
  if (UsesExitInfo(door) && door.exitInfo.is_open()) {
    door.exitInfo.Reread();
    door.exitInfo.record().securityLevel = 0;
    door.exitInfo.Write();
    door.exitInfo.Close();
  }
  HangUp(door);
  ClearAndEnd(door, 0);
}

void ThankYouExit(DoorContext& door) {
  door.host.consoles.Release();
  auto& screen = door.host.screen;
  const auto& state = door.state;
  screen.ClrScr();
  if (state.caller.ansi) {
    door.io.SetBackground(kBlack);
    door.io.WriteLine("", 1);
    // The product name in three shades, then its version.
    const std::string name = state.programName.str();
    const std::size_t third = (name.size() + 2) / 3;
    WriteColoured(door, kWhite, "Thank you for using ");
    WriteColoured(door, kLightBlue, name.substr(0, third));
    WriteColoured(door, kLightCyan, name.substr(std::min(third, name.size()), third));
    WriteColoured(door, kWhite, name.substr(std::min(2 * third, name.size())));
    WriteColoured(door, kLightBlue, " v" + state.version.str());
    door.io.WriteLine("", 1);
    WriteColoured(door, kWhite, "Now Returning To ");
    WriteColoured(door, kLightBlue, door.config.bbsName.str());
    door.io.WriteLine("", 1);
  } else {
    door.io.WriteLine("Thank you for using " + state.programName.str(), 1);
    door.io.WriteLine("Now Returning To " + door.config.bbsName.str(), 1);
  }
  door.host.clock.SleepMs(kThankYouShownMs);
  ClearAndEnd(door, 0);
}

void EndCarrierLost(DoorContext& door) {
  // The call is over: the node's console socket goes to the next caller's
  // door before the closing pauses; consoles attached still see them.
  door.host.consoles.Release();
  // A BBS that ends the door (SIGHUP, SIGTERM) wants its node back now; the
  // pauses are for a SysOp watching a caller drop.
  const bool bbs_asked = door.host.termination.Requested();
  ShowMessageBox(door, "    Error Occurred!       ", "  Remote Carrier Lost!   ");
  if (!bbs_asked) door.host.clock.SleepMs(kBoxShownMs);
  door.io.SetBackground(kBlack);
  WholeScreen(door);
  if (!bbs_asked) door.host.clock.SleepMs(kCarrierLostSettleMs);
  ClearAndEnd(door, doorio::kCarrierLostExit);
}

void EndTimeExpired(DoorContext& door) {
  door.host.consoles.Release();
  DrawMessageBoxFrame(door);
  door.host.screen.PutText(kMessageBoxLeft, kMessageBoxTop + 1, "     Time Expired!", kMessageBoxTextAttr);
  door.host.clock.SleepMs(kTimeExpiredShownMs);
  door.io.SetBackground(kBlack);
  ClearAndEnd(door, doorio::kTimeUsedUpExit);
}

void CheckCarrier(DoorContext& door) {
  // The BBS asking the door to end (SIGTERM, SIGHUP) counts also where there
  // is no carrier to test: a local session or a local port.
  if (door.host.termination.Requested()) EndCarrierLost(door);
  // A local session and a local port have no line, and the port answers
  // "carrier" for them; a line handed over (standard I/O, a socket) is
  // tested whatever port the drop file named.
  if (!door.io.PortCarrier(door.state.caller.commPort)) EndCarrierLost(door);
}

void RingCallerBell(DoorContext& door) {
  const int port = door.state.caller.commPort;
  door.io.PortSendChar(port, platform::key::kBell);
  const bool local_tune = door.config.allowCtrlGBeep && door.state.soundOn && door.state.localMode;
  if (local_tune || CallerIsMaker(door)) {
    for (const Note& note : kBellTune) {
      door.host.speaker.Tone(note.frequency_hz);
      door.host.clock.SleepMs(note.length_ms);
    }
    door.host.speaker.Off();
  }
  door.io.PortSendChar(port, platform::key::kBell);
}

void LineNoise(DoorContext& door) {
  std::mt19937 random(static_cast<std::uint32_t>(door.host.clock.MonotonicMs()));
  auto pick = [&random](int low, int high) { return std::uniform_int_distribution<int>(low, high)(random); };
  std::string noise(static_cast<std::size_t>(pick(1, kNoiseMaxLength)), '\0');
  for (char& c : noise) {
    const int code = (kNoiseFirstCode + pick(0, kNoiseCodeSpread)) % 256;
    c = static_cast<char>(code == platform::key::kBell ? 0 : code);
  }
  door.io.GotoXY(pick(1, kNoiseMaxColumn), pick(1, kNoiseMaxLine));
  door.io.Write(noise);
}

}  // namespace vel::door
