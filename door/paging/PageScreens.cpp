/*
 * Draws the screens of a page, from the header through the reason box to the countdown bar, with
 * an ANSI layout on fixed rows and a simpler one for plain terminals. Text for both sides goes
 * through door.io, while the SysOp's key legend is written to the local screen directly and the
 * caller's hint to the remote side alone. Those one-sided writes must put back the cursor or
 * colour they disturb, or the two screens drift apart. The cursor and colour a function leaves
 * behind matter as well, because typing or the countdown carries on from there.
 */
#include "door/paging/PageScreens.h"

#include <random>
#include <span>
#include <string>
#include <string_view>

#include "common/PcColours.h"
#include "door/base/BothScreens.h"
#include "door/base/DoorContext.h"
#include "door/base/StatusBar.h"

namespace vel::door {
namespace {

constexpr int kReasonBoxTop = 9;
constexpr int kReasonInputLine = 10;
// With its two corners the border is 79 columns wide, the same as the input field between the
// borders, and stays clear of the last column.
constexpr int kInnerBorderLength = 77;
constexpr int kInputFieldLength = 79;
// A draw must exceed this value, so 65 to 99 give the contrast colour: 35 of the 99 values, or
// roughly one in three.
constexpr int kContrastAbove = 64;  // of a random 1..99
constexpr char kInputDot = '\xFA';
constexpr char kShade = '\xB0';

constexpr int kLegendColumn = 7;
constexpr int kLegendLine = 20;
constexpr int kPageSysopLine = 15;

// A piece of text in one colour.
struct Run {
  std::uint8_t colour;
  std::string_view text;
};

// The built-in header's logo, lines 2 to 6, laid out as the screen shows it.
// clang-format off
constexpr Run kLogo[][5] = {
    {{kBlue, "                     \xDA\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xBF"}},
    {{kBlue, "                     \xB3 "}, {kLightBlue, "\xDB\xDB "}, {kWhite, "V E L M O R A"}, {kLightBlue, " \xDB\xDB"}, {kBlue, "                \xB3"}},
    {{kBlue, "                     \xB3    "}, {kLightCyan, "SysOp "}, {kLightBlue, "<\xC4>"}, {kLightCyan, " User Chat"}, {kBlue, "             \xB3"}},
    {{kBlue, "                     \xC0\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xC4\xD9"}},
    {{kLightBlue, "                                  \xFE "}, {kWhite, "Paging"}, {kLightBlue, " \xFE"}},
};
// clang-format on

void WriteRuns(DoorContext& door, std::span<const Run> runs) {
  for (const Run& run : runs) {
    // Logo rows with fewer than five runs are filled up with empty ones; skipping them avoids
    // pointless colour changes.
    if (run.text.empty()) continue;
    SetCallerColour(door, run.colour);
    door.io.Write(run.text);
  }
}

// The SysOp's keys during the page, on the local screen only.
void WriteKeyLegend(DoorContext& door) {
  // Laid out as the screen shows it.
  // clang-format off
  static constexpr Run kLegend[] = {
      {kLightBlue, "["}, {kWhite, "  SysOp : ("}, {kLightCyan, "C"}, {kWhite, "/"}, {kLightCyan, "1"},
      {kWhite, "/"},     {kLightCyan, "2"},       {kWhite, "/"},      {kLightCyan, "3"},
      {kWhite, ") = Chat  ("}, {kLightBlue, "S"}, {kWhite, ") = Toggle Sound  ("}, {kLightCyan, "A"},
      {kWhite, ") = Abort Page"}, {kLightBlue, "  ]"},
  };
  // clang-format on
  auto& screen = door.host.screen;
  // The screen is written past door.io here, so its attribute is saved and restored to keep the
  // local colour as the other output left it.
  const std::uint8_t saved = screen.text_attr();
  for (const Run& run : kLegend) {
    screen.TextColor(run.colour);
    screen.Write(run.text);
  }
  screen.SetTextAttr(saved);
}

void DrawBorderLine(DoorContext& door, char left, char right, std::mt19937& random) {
  const auto& config = door.config;
  const auto bar = static_cast<std::uint8_t>(config.colourReasonBar);
  const std::uint8_t contrast = ContrastColour(bar);
  door.io.SetColour(bar);
  door.io.Write(std::string(1, left));
  std::uniform_int_distribution<int> percent(1, 99);
  for (int i = 0; i < kInnerBorderLength; ++i) {
    // A colour is drawn for every second cell and holds for the next one too, so the line shimmers
    // in pairs; the 77th cell stands alone.
    if (i % 2 == 0) door.io.SetColour(percent(random) > kContrastAbove ? contrast : bar);
    door.io.Write(std::string(1, config.chatBorder[4]));
  }
  door.io.SetColour(bar);
  door.io.WriteLine(std::string(1, right), 1);
}

}  // namespace

// Switches between a dark colour and its bright partner, 8 apart: 1 gives 9 and 12 gives 4. The
// greys are set by hand, because 8 would otherwise give 0, black, which cannot be seen on a black
// background.
std::uint8_t ContrastColour(std::uint8_t bar) {
  if (bar == 7) return 8;
  if (bar == 8) return 7;
  if (bar > 8) return static_cast<std::uint8_t>(bar - 8);
  return static_cast<std::uint8_t>(bar + 8);
}

void ShowPageHeader(DoorContext& door) {
  const auto& state = door.state;
  const std::string header = state.configDir + (state.caller.ansi ? "PAGEHDR.ANS" : "PAGEHDR.ASC");
  auto& screen = door.host.screen;
  if (door.host.files.Exists(header)) {
    door.io.SetBackground(0);
    ClearBothScreens(door);
    // The window leaves out the bottom row, so a long header file scrolls above the status bar and
    // not through it. The full window must be back before the bar's row is drawn.
    screen.SetWindowKeepCursor(1, 1, platform::kScreenWidth, platform::kScreenHeight - 1);
    door.io.ShowFile(header);
    screen.SetWindowKeepCursor(1, 1, platform::kScreenWidth, platform::kScreenHeight);
    DrawStatusBarRow(door, TypingMode::kNormal);
    return;
  }
  door.io.WriteLine("", 1);
  for (const auto& line : kLogo) {
    WriteRuns(door, line);
    door.io.WriteLine("", 1);
  }
  WriteForCaller(door, Centred("  v" + state.version.str()));
  door.io.WriteLine("", 3);
}

void DrawReasonBox(DoorContext& door) {
  const auto& config = door.config;
  if (!door.state.caller.ansi) {
    door.io.WriteLine("", 1);
    SetCallerColour(door, kBlue);
    // Corner and 39 border characters here, 38 and a corner below: 79 columns, split into a dark
    // and a bright half.
    door.io.Write(std::string(1, config.chatBorder[0]) + std::string(39, config.chatBorder[4]));
    SetCallerColour(door, kLightBlue);
    door.io.WriteLine(std::string(38, config.chatBorder[4]) + std::string(1, config.chatBorder[1]), 1);
    SetCallerColour(door, kWhite);
    return;
  }
  // Seeded from the running clock, so the pattern differs from page to page. Both borders draw
  // from the same generator, so the lower one continues the sequence and does not repeat the
  // upper.
  std::mt19937 random(static_cast<std::uint32_t>(door.host.clock.MonotonicMs()));
  door.io.WriteLine("", 1);
  door.io.GotoXY(1, kReasonBoxTop);
  DrawBorderLine(door, config.chatBorder[0], config.chatBorder[1], random);
  door.io.SetColour(kLightGray);
  door.io.WriteLine(std::string(kInputFieldLength, kInputDot), 1);
  DrawBorderLine(door, config.chatBorder[2], config.chatBorder[3], random);
  // Goes back to the start of the dotted field, so that typing replaces the dots, in the colour
  // set next.
  door.io.GotoXY(1, kReasonInputLine);
  door.io.SetColour(static_cast<std::uint8_t>(config.colourSysLowerCase));
}

void ShowPageScreen(DoorContext& door) {
  const auto& config = door.config;
  auto& screen = door.host.screen;
  if (door.state.caller.ansi) {
    door.io.GotoXY(1, kPageSysopLine);
    WriteFixedColoured(door, Centred(config.pageSysopString.str()));
    door.io.WriteLine("", 1);
    // The legend moves only the local cursor, so its position is noted first and restored before
    // output to both sides resumes.
    const int x = screen.WhereX();
    const int y = screen.WhereY();
    screen.GotoXY(kLegendColumn, kLegendLine);
    WriteKeyLegend(door);
    screen.GotoXY(x, y);
    door.io.WriteRemote("\033[20;24H\033[37;1m     (\033[34;1mCTRL - K\033[37;1m) To Abort Page", 0);
    // The raw text leaves the caller in bright white.
    door.io.state.lastForeground = kWhite;
    // The hint left the caller's cursor on row 20; an absolute position brings both cursors
    // together again.
    door.io.GotoXY(1, kPageSysopLine + 1);
    door.io.SetColour(kWhite);
  } else {
    const std::string text = config.pageSysopString.str();
    door.io.WriteLine("", 1);
    SetCallerColour(door, kLightCyan);
    // Centres the text around column 40: 20 characters get 29 blanks, and after the bracket fill
    // columns 31 to 50. The size test also keeps the unsigned subtraction from going below zero
    // for long texts.
    const std::string lead = text.size() < 78 ? std::string(39 - text.size() / 2, ' ') : std::string();
    door.io.WriteLine(lead + "[" + text + "]", 1);
    door.io.WriteLine(std::string(32, ' ') + "(CTRL-K) To Abort", 1);
    const int y = screen.WhereY();
    screen.GotoXY(kLegendColumn, y);
    WriteKeyLegend(door);
    screen.GotoXY(1, y);
  }
  door.io.WriteLine("", 1);
}

void DrawCountdownBar(DoorContext& door) {
  const auto& config = door.config;
  // PageLoop tests the same two conditions before it writes a block each second; the tests must
  // agree, or blocks would appear without a bar.
  if (!door.state.caller.ansi || !config.useCountdownBar) return;
  const int cells = door.state.pageCountdown;
  // Centres the cells with both brackets: 30 cells make 32 columns, so 24 blanks go before them.
  // From 78 cells on nothing is left for a margin, and the bar starts where the cursor stands.
  const int lead = 40 - (cells + 2) / 2;
  if (lead > 0) door.io.Write(std::string(static_cast<std::size_t>(lead), ' '));
  door.io.Write("[");
  auto& screen = door.host.screen;
  // Taken just after the bracket, so this is the first cell; it is read from the local screen and
  // used for both sides.
  const int first_x = screen.WhereX();
  const int first_y = screen.WhereY();
  const auto bar = static_cast<std::uint8_t>(config.colourReasonBar);
  door.io.SetColour(bar);
  if (cells > 0) door.io.Write(std::string(static_cast<std::size_t>(cells), kShade));
  door.io.SetColour(kWhite);
  door.io.Write("]");
  // Back to the first cell by its position: terminals differ in how they
  // take the save-cursor sequence, an absolute position means the same to all.
  door.io.GotoXY(first_x, first_y);
  // PageLoop writes its blocks without setting a colour, so the one left here is what makes the
  // elapsed seconds stand out from the shaded cells.
  door.io.SetColour(ContrastColour(bar));
}

}  // namespace vel::door
