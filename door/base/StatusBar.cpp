/*
 * Writes row 25 of the host's screen directly, so the caller's line gets nothing of the bar
 * itself. DrawStatusBarRow paints the whole row from the session state, while ShowSoundState and
 * UpdateStatusBarTick overwrite single fields in place and therefore depend on fixed columns and
 * widths. DrawStatusBar can clear both screens first, and ShowStatusNote borrows the row and puts
 * its cells back.
 */
#include "door/base/StatusBar.h"

#include <array>
#include <cstdio>
#include <string>

#include "common/PcColours.h"
#include "door/base/BothScreens.h"
#include "door/base/DoorContext.h"

namespace vel::door {
namespace {

constexpr std::uint8_t kBarAttr = 0x1F;        // white on blue
constexpr std::uint8_t kNameAttr = 0x1B;       // light cyan on blue
constexpr std::uint8_t kSeparatorAttr = 0x10;  // black on blue
constexpr char kSeparator = '\xB3';
constexpr int kNameLength = 31;  // columns 2 to 32
constexpr int kSpeedLength = 5;  // columns 60 to 64
constexpr std::int64_t kStatusNoteMs = 2000;

// Each separator stands just before the field it opens.
constexpr int kSeparatorColumns[] = {33, 41, 48, 55, 59, 65, 69};

// Scroll Lock mutes without touching soundOn, so the field has to be worked out again at the tick
// to follow the key.
bool SoundAudible(DoorContext& door) {
  return door.state.soundOn && !door.state.soundOutputMissing && !door.io.ScrollLock();
}

// The fixed width lets a new number cover the old one: 100 is "00100", and 99 after it is "00099"
// with no digit left over.
std::string FiveDigits(int value) {
  char text[16];
  std::snprintf(text, sizeof text, "%05d", value);
  return text;
}

void PutField(DoorContext& door, int column, std::string_view text, std::uint8_t attr = kBarAttr) {
  door.host.screen.PutText(column, kStatusBarRow, text, attr);
}

}  // namespace

void DrawStatusBarRow(DoorContext& door, TypingMode mode) {
  const auto& state = door.state;
  const auto& caller = state.caller;
  auto& screen = door.host.screen;
  // Blanking the row first removes what longer names or an earlier VIP mark left behind, as the
  // fields below write just their own text.
  screen.PutText(1, kStatusBarRow, std::string(platform::kScreenWidth, ' '), kBarAttr);
  PutField(door, 1, " " + caller.fullName.str().substr(0, kNameLength), kNameAttr);
  for (int column : kSeparatorColumns)
    screen.Put(column, kStatusBarRow, {static_cast<std::uint8_t>(kSeparator), kSeparatorAttr});
  PutField(door, 34, caller.ansi ? "F1 Help" : " Ascii ");
  PutField(door, 42, mode == TypingMode::kSwitched ? "Switch" : "Normal");
  PutField(door, 49, "Node" + std::to_string(caller.nodeNumber));
  PutField(door, kSoundStateColumn, SoundAudible(door) ? "On " : "Off");
  const bool local = state.localMode || caller.commPort == 0;
  PutField(door, 60, local ? std::string("Local") : caller.speedText.str().substr(0, kSpeedLength));
  if (state.vipUser) PutField(door, 66, "Vip");
  // The four characters of "Tl: " put the digits at column 74, which is kMinutesLeftColumn, where
  // the tick rewrites them.
  PutField(door, 70, "Tl: " + FiveDigits(caller.minutesLeft));
}

void DrawStatusBar(DoorContext& door, TypingMode mode, BarUnder under) {
  auto& screen = door.host.screen;
  // Over a chat screen file nothing is cleared, or the picture just shown would be lost.
  if (under == BarUnder::kClearedScreens) {
    if (door.state.caller.ansi) door.io.SetColour(kWhite);
    ClearBothScreens(door);
  }
  DrawStatusBarRow(door, mode);
  screen.GotoXY(1, 1);
}

void ShowSoundState(DoorContext& door, bool sound_on) {
  // The blank after "On" wipes the last "f" of an earlier "Off".
  PutField(door, kSoundStateColumn, sound_on ? "On " : "Off");
}

void UpdateStatusBarTick(DoorContext& door) {
  ShowSoundState(door, SoundAudible(door));
  PutField(door, kMinutesLeftColumn, FiveDigits(door.state.caller.minutesLeft));
}

// Blocks the door for two seconds. Characters and colours are saved cell by cell, so fields
// changed since the last full draw come back too.
void ShowStatusNote(DoorContext& door, std::string_view text) {
  constexpr int kWidth = platform::kScreenWidth;
  auto& screen = door.host.screen;
  std::array<platform::Cell, kWidth> saved{};
  for (int x = 1; x <= kWidth; ++x) saved[static_cast<std::size_t>(x - 1)] = screen.At(x, kStatusBarRow);
  std::string line(text.substr(0, kWidth - 1));
  line.resize(kWidth - 1, ' ');
  screen.PutText(1, kStatusBarRow, line, kBarAttr);
  // Without this flush the note might not be visible before the sleep begins.
  screen.Flush();
  door.host.clock.SleepMs(kStatusNoteMs);
  for (int x = 1; x <= kWidth; ++x) screen.Put(x, kStatusBarRow, saved[static_cast<std::size_t>(x - 1)]);
  screen.Flush();
}

}  // namespace vel::door
