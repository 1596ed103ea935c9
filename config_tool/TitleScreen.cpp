/*
 * Paints the backdrop the menus are drawn over, and boxed text that appears on top of it.
 * DrawTitleScreen fills the screen using the loaded configuration, and RunVelConf then copies the
 * result as the backdrop, so the installation pages must be gone before it returns. Those pages
 * and the program information box share small writers that work at the cursor and move it on. For
 * that reason a box is drawn first, its 58-column window is set next, and the text follows in
 * reading order. Both set the window back to the whole screen when they finish.
 */
#include "config_tool/TitleScreen.h"

#include <array>
#include <random>
#include <string>

#include "common/ConsoleHelpers.h"
#include "common/ProductInfo.h"
#include "config_tool/ScreenBlocks.h"

namespace vel::config_tool {

namespace {

using platform::Cell;
using platform::Screen;

const std::string kName(kProgramName);
const std::string kVer(kVersion);
constexpr std::uint8_t kRuleChar = 0304;

// The product name in block letters, seven rows, one colour per row.
constexpr std::array<std::string_view, 7> kLogo{
    "\333\333   \333\333 \333\333\333\333\333\333\333 \333\333      \333\333\333   \333\333\333  "
    "\333\333\333\333\333\333  \333\333\333\333\333\333\333   \333\333\333\333\333  ",
    "\333\333   \333\333 \333\333      \333\333      \333\333\333\333 \333\333\333\333 \333\333    \333\333 "
    "\333\333    \333\333 \333\333   \333\333 ",
    "\333\333   \333\333 \333\333      \333\333      \333\333 \333\333\333 \333\333 \333\333    \333\333 "
    "\333\333    \333\333 \333\333   \333\333 ",
    "\333\333   \333\333 \333\333\333\333\333   \333\333      \333\333  \333  \333\333 \333\333    \333\333 "
    "\333\333\333\333\333\333\333  \333\333\333\333\333\333\333 ",
    " \333\333 \333\333  \333\333      \333\333      \333\333     \333\333 \333\333    \333\333 \333\333  "
    "\333\333   \333\333   \333\333 ",
    "  \333\333\333   \333\333      \333\333      \333\333     \333\333 \333\333    \333\333 \333\333   "
    "\333\333  \333\333   \333\333 ",
    "   \333    \333\333\333\333\333\333\333 \333\333\333\333\333\333\333 \333\333     \333\333  "
    "\333\333\333\333\333\333  \333\333    \333\333 \333\333   \333\333 ",
};
constexpr std::array<int, 7> kLogoColours{15, 15, 11, 11, 9, 9, 1};

// A new colour is drawn at even columns, so column 1 stays Blue and the others go in pairs: 2 and
// 3, 4 and 5. A draw of 65 to 99 gives LightBlue (35 chances in 99), 1 to 64 gives Blue. The
// generator comes by reference, so a second row carries the sequence on instead of repeating the
// first.
void DrawBorderRow(Screen& screen, int row, std::uint8_t ch, std::minstd_rand& random) {
  std::uniform_int_distribution<int> percent(1, 99);
  int colour = 1;
  for (int x = 1; x <= platform::kScreenWidth; ++x) {
    if (x % 2 == 0) colour = percent(random) > 64 ? 9 : 1;
    screen.Put(x, row, Cell{ch, static_cast<std::uint8_t>(colour)});
  }
}

// The product name with its first two letters in LightBlue and the next two
// in LightCyan, then `rest` in class colours.
void WriteTitle(Screen& screen, std::string_view rest) {
  // The name needs at least four characters: substr(4) throws std::out_of_range on a shorter one.
  screen.TextColor(9);
  screen.Write(std::string_view(kName).substr(0, 2));
  screen.TextColor(11);
  screen.Write(std::string_view(kName).substr(2, 2));
  WriteClassColoured(screen, std::string(std::string_view(kName).substr(4)) + std::string(rest));
}

// The rule fills the window's width, so the cursor wraps to the next line.
void WriteRule(Screen& screen) {
  screen.TextColor(1);
  // 58 is the width of both windows used here, columns 12 to 69 and 17 to 74. If a window changes
  // width, this count must follow, or the next text no longer starts on a fresh line.
  screen.Write(std::string(58, static_cast<char>(kRuleChar)));
}

// Keep the text under 58 characters: a full line has already wrapped the cursor, as the rule does,
// and WriteLine would then leave an empty row.
void WriteWhite(Screen& screen, std::string_view text) {
  screen.TextColor(15);
  screen.Write(text);
  screen.WriteLine();
}

void WriteEnterPrompt(Screen& screen, std::string_view before, std::string_view after) {
  screen.TextColor(15);
  screen.Write(before);
  screen.TextColor(9);
  screen.Write("ENTER");
  screen.TextColor(15);
  screen.Write(after);
}

// Other keys are read and dropped. An end request also leaves the loop, because NextKey then
// throws Interrupted.
void WaitForEnter(Utility& utility) {
  while (!utility.NextKey().IsChar(platform::key::kEnter)) {
  }
}

void ShowInstallationPages(Utility& utility, bool remote_access_detected) {
  Screen& screen = utility.screen();
  // Copied before the shadow and box are drawn, so the restore at the end brings back the bare
  // title screen.
  const ScreenCopy saved = CopyScreen(screen);
  screen.SetCursorVisible(false);
  // WaitMs flushes before it sleeps, so the title screen is visible for 2.6 seconds before the box
  // covers it.
  utility.WaitMs(2600);
  utility.Bleep();
  // The shadow has the box's size but lies one row lower and two columns further right, so it goes
  // first and the box then covers the overlap.
  Shadow(screen, 7, 13, 14, 60);
  Box(screen, 6, 11, 14, 60);
  screen.SetTextAttr(0x0F);
  // The inside of the frame: the box spans columns 11 to 70 and rows 6 to 19, which leaves 12 to
  // 69 and 7 to 18 for text.
  screen.Window(12, 7, 69, 18);

  screen.Write(std::string(12, ' '));
  WriteTitle(screen, " v" + kVer + " Program Installation");
  screen.WriteLine();
  WriteRule(screen);
  WriteWhite(screen, " Installation is really easy, but if you have any");
  WriteWhite(screen, " problems, please first refer to the documentation, and");
  WriteWhite(screen, " if problems persist, feel free to contact a support");
  WriteWhite(screen, " BBS or the author (Information listed at the end of the");
  WriteEnterPrompt(screen, " Documentation). Please press ", " to continue..");
  WaitForEnter(utility);

  screen.SetTextAttr(0x0F);
  screen.ClrScr();
  screen.Write(std::string(7, ' '));
  WriteTitle(screen, " v" + kVer + " Program Installation - Page 2");
  screen.WriteLine();
  WriteRule(screen);
  WriteWhite(screen, " If you have not read the documentation, you may wish to.");
  WriteWhite(screen, " " + kName + " has many little features that may be easily");
  WriteWhite(screen, " overlooked if you do not read the documentation.");
  screen.WriteLine();
  if (remote_access_detected) {
    WriteWhite(screen, " " + kName + " v" + kVer + " has detected RemoteAccess v2.0x on this");
    WriteWhite(screen, " computer system and has successfully read in crucial");
    WriteWhite(screen, " information from your RemoteAccess configuration. This");
    WriteWhite(screen, " has been done in order to make " + kName + " even more easy");
    WriteEnterPrompt(screen, " to install! Please press ", " to continue ..");
  } else {
    WriteWhite(screen, " " + kName + " v" + kVer + " has extra features for RemoteAccess v2.0x");
    WriteWhite(screen, " & SuperBBS v1.16 and above.  To activate these options,");
    WriteWhite(screen, " be sure to select the correct BBS type when configuring");
    WriteEnterPrompt(screen, " " + kName + ". Please press ", " to configure ..");
  }
  WaitForEnter(utility);

  RestoreScreen(screen, saved);
  screen.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
  screen.SetCursorVisible(true);
}

}  // namespace

void DrawTitleScreen(Utility& utility, const TitleScreenOptions& options) {
  Screen& screen = utility.screen();
  screen.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
  screen.SetTextAttr(0x07);
  screen.ClrScr();
  // Seeded from the clock, so the border's colour pattern differs between runs.
  std::minstd_rand random(static_cast<std::uint32_t>(utility.host().clock.MonotonicMs()));
  // The border character comes from the configuration, so utility.config must be filled before
  // this call.
  const auto border = static_cast<std::uint8_t>(utility.config.chatBorder[4]);
  DrawBorderRow(screen, 1, border, random);
  DrawBorderRow(screen, 3, border, random);
  for (int x = 1; x <= platform::kScreenWidth; ++x) screen.Put(x, 2, Cell{' ', attr::kMenuBar});
  for (std::size_t row = 0; row < kLogo.size(); ++row) {
    screen.PutText(14, 7 + static_cast<int>(row), kLogo[row], static_cast<std::uint8_t>(kLogoColours[row]));
  }
  screen.SetTextAttr(0x07);
  WriteAt(screen, 22, 16, " " + kName + "; Configuration Utility " + kVer + " ");
  if (options.installation) ShowInstallationPages(utility, options.remote_access_detected);
  // Drawn after the installation pages, so row 24 is still blank while they are shown.
  for (int x = 1; x <= platform::kScreenWidth; ++x) screen.Put(x, 24, Cell{0337, 0x01});
}

// Any key closes the box, but its cells stay on the screen: with kStay the menu loop goes on, and
// opening the pull-down again restores the backdrop over them.
AfterItem ShowProgramInfo(Utility& utility) {
  Screen& screen = utility.screen();
  utility.Bleep();
  HelpLine(screen, kName + " v" + kVer);
  Shadow(screen, 11, 18, 14, 60);
  Box(screen, 10, 16, 14, 60);
  screen.SetTextAttr(0x0F);
  screen.Window(17, 11, 74, 22);
  screen.Write(std::string(12, ' '));
  WriteTitle(screen, " v" + kVer + " Program Information");
  screen.WriteLine();
  WriteRule(screen);
  WriteClassColoured(screen, " Release Date: Monday November 21, 1994");
  screen.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
  utility.NextKey();
  return AfterItem::kStay;
}

}  // namespace vel::config_tool
