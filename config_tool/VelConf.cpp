#include "config_tool/VelConf.h"

#include <string>

#include "common/ConsoleHelpers.h"
#include "common/MacroEntry.h"
#include "common/ProductInfo.h"
#include "config_tool/ConfigFile.h"
#include "config_tool/ScreenBlocks.h"
#include "config_tool/Settings.h"
#include "config_tool/TitleScreen.h"
#include "config_tool/Utility.h"

namespace vel::config_tool {

namespace {

const std::string kName(kProgramName);
const std::string kVer(kVersion);

void FullScreenWindow(platform::Screen& screen) {
  screen.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
}

void DrawMenuBar(platform::Screen& screen, int open) {
  for (int x = 1; x <= platform::kScreenWidth; ++x) screen.Put(x, 2, platform::Cell{' ', attr::kMenuBar});
  const auto& menus = Menus();
  // `open` counts from 1 and the table from 0, hence m + 1 here and open - 1 in the lookups.
  for (int m = 0; m < kMenuCount; ++m) {
    const Menu& menu = menus[static_cast<std::size_t>(m)];
    screen.PutText(menu.geometry.title_column, 2, menu.title,
                   m + 1 == open ? attr::kHighlight : attr::kMenuBar);
  }
}

// Opens menu `open` with `item` highlighted until an item is chosen or Left/Right.
PullDownChoice OpenPullDown(Utility& utility, int open, int item) {
  platform::Screen& screen = utility.screen();
  const Menu& menu = Menus()[static_cast<std::size_t>(open - 1)];
  const MenuGeometry& g = menu.geometry;
  // Wipes the previous pull-down and whatever the last item left on the screen.
  RestoreScreen(screen, utility.backdrop);
  FullScreenWindow(screen);
  HelpLine(screen, "");
  screen.SetCursorVisible(false);
  DrawMenuBar(screen, open);
  ShadowedBox(screen, kMenuBoxTop, g.box_left, g.box_height, g.box_width);
  std::vector<std::string> texts;
  // Built anew at each opening, so a toggle just changed shows its new state.
  for (const MenuItem& menu_item : menu.items) texts.push_back(ItemText(menu_item, utility.config));
  return PullDown(utility, item, texts,
                  ListPlace{g.item_column, kMenuBoxTop + 1, g.item_column, g.highlight_width});
}

// The full screen ends first: the closing text goes once, in its class
// colours, onto the terminal as it was before VelConf began.
std::string WriteClosing(platform::Screen& screen, const std::string& text) {
  FullScreenWindow(screen);
  screen.SetTextAttr(0x07);
  screen.ClrScr();
  SetBlink(screen, true);
  screen.EndFullScreen();
  WriteClassColoured(screen, text);
  screen.Flush();
  return text;
}

// The menu bar and the pull-downs over the title screen, until an exit item.
void RunMenus(Utility& utility) {
  int open = 1;
  int item = 1;
  for (;;) {
    const PullDownChoice choice = OpenPullDown(utility, open, item);
    if (choice.item == 0) {
      // Wraps at both ends: from menu 1 a step of -1 gives (0 - 1 + 8) % 8 + 1 = 8, and from menu
      // 8 a step of 1 gives 1. Adding kMenuCount keeps the left side of % from going negative.
      open = (open - 1 + choice.step + kMenuCount) % kMenuCount + 1;
      item = 1;
      continue;
    }
    // Remembered so that the menu reopens on the same item after kStay.
    item = choice.item;
    const MenuItem& chosen =
        Menus()[static_cast<std::size_t>(open - 1)].items[static_cast<std::size_t>(item - 1)];
    if (chosen.bleeps) utility.Bleep();
    if (RunItem(utility, chosen) == AfterItem::kLeave) return;
  }
}

}  // namespace

VelConfEnd RunVelConf(platform::Host& host, std::function<bool()> termination_requested) {
  Utility utility(host, std::move(termination_requested));
  platform::Screen& screen = host.screen;
  // A Macro.Cfg the SysOp made read-only (or copied from a CD) would stop
  // the macro editor and the door's macro definition at their first write.
  if (host.files.Exists(kMacroFileName)) host.files.LetOwnerWrite(kMacroFileName);
  const std::optional<LoadedConfig> loaded = LoadOrCreateConfig(host.files, host.env);
  if (!loaded) {
    screen.SetTextAttr(0x07);
    screen.ClrScr();
    WriteClassColoured(screen, "\371 Please Run Version Converter : " + kName + " v3.60 \315\315\020 " +
                                   kName + " v" + kVer + " \371");
    screen.WriteLine();
    return {};
  }
  utility.config = loaded->config;
  screen.BeginFullScreen();
  SetBlink(screen, false);
  DrawTitleScreen(utility, {loaded->created, loaded->remote_access_detected});
  utility.backdrop = CopyScreen(screen);
  VelConfEnd end;
  try {
    RunMenus(utility);
    end.closing_text = WriteClosing(
        screen, "\r\nThank you for using " + kName + " v" + kVer + " Program Configuration Utility\r\n");
  } catch (const EndOfRun& stop) {
    end.closing_text = WriteClosing(screen, stop.text());
  }
  return end;
}

}  // namespace vel::config_tool
