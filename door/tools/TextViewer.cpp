/*
 * Asks the SysOp for a file name in a local box, lists that file to both people and returns the
 * key that has the chat drawn again. The local copy goes through Screen and the caller's through
 * WriteRemote, so prompts and colours are sent twice, once in each form. Nothing of the chat's
 * screen is saved: it is cleared even when no name was given, and the redraw result is needed on
 * each way out.
 */
#include "door/tools/TextViewer.h"
#include "door/base/Answers.h"

#include <optional>
#include <string>

#include "common/AsciiText.h"
#include "common/CharClass.h"
#include "common/ConsoleHelpers.h"
#include "common/LineEditor.h"
#include "common/PcColours.h"
#include "door/base/DoorContext.h"
#include "door/base/MessageBox.h"
#include "door/base/TextCodes.h"
#include "door/tools/SysopTools.h"
#include "door/tools/ToolScreen.h"

namespace vel::door {
namespace {

constexpr std::size_t kNoticeLength = 40;
constexpr std::size_t kLongestLine = 255;
// The label takes 19 columns, so typing starts at column 20; 58 characters end at column 77,
// inside the 78-column box.
constexpr std::size_t kLongestName = 58;
constexpr int kLinesPerPage = 24;

constexpr std::uint8_t kBoxAttr = kBoxWhiteAttr;
constexpr std::uint8_t kBoxTitleAttr = 0x1F;  // white on blue

// The name typed into the local box; empty after ESC.
std::string AskFileName(DoorContext& door) {
  auto& screen = door.host.screen;
  // The shadow goes first, two columns right and one line down; the box then covers all but its
  // right and lower edge.
  DrawShadow(screen, 3, 13, 80, 15);
  for (int y = 12; y <= 14; ++y) screen.PutText(1, y, std::string(78, ' '), kBoxAttr);
  std::string title = std::string(21, ' ') + door.state.programName.str() + " v" + door.state.version.str() +
                      " Online Textfile viewer";
  title.resize(78, ' ');
  screen.PutText(1, 12, title, kBoxTitleAttr);
  const std::string label = " File Path & Name: ";
  screen.PutText(1, 13, label, kBoxAttr);
  screen.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
  screen.GotoXY(1 + static_cast<int>(label.size()), 13);
  screen.SetTextAttr(kBoxAttr);
  LineEditorField field;
  field.fill = 176;
  field.maximum = kLongestName;
  field.text_colour = 16;  // black (bit 7 set: the box's bright white)
  field.fill_colour = 17;  // blue
  std::string name;
  // A hang-up or the BBS's end request while the SysOp types ends the call.
  if (LineEditor(
          screen, [&] { return NextSysopKey(door); }, name, field) != EditEnd::kEnter)
    return {};
  return name;
}

void LocalColoured(platform::Screen& screen, std::initializer_list<std::pair<int, std::string_view>> parts) {
  for (const auto& [colour, text] : parts) {
    screen.TextColor(colour);
    screen.Write(text);
  }
}

// Waits for one of the keys from either side, case ignored.
std::uint8_t WaitForEither(DoorContext& door, std::string_view keys) {
  // The key is raised to upper case before the search, so keys must hold capitals; other keys are
  // dropped and the wait goes on.
  for (;;) {
    const std::uint8_t key = NextKey(door).code;
    const char upper = UpperCaseAscii(std::string(1, static_cast<char>(key)))[0];
    if (keys.find(upper) != std::string_view::npos) return static_cast<std::uint8_t>(upper);
  }
}

// True when the listing goes on.
bool MorePrompt(DoorContext& door) {
  auto& screen = door.host.screen;
  // The place is noted before the prompt so that the prompt can be wiped and the next line start
  // there. The caller's terminal does the same by its own save, restore and erase-to-end
  // sequences.
  const int x = screen.WhereX();
  const int y = screen.WhereY();
  LocalColoured(screen, {{kWhite, "More"},
                         {kLightBlue, " ("},
                         {kLightCyan, "y"},
                         {kLightBlue, "/"},
                         {kLightCyan, "n"},
                         {kLightBlue, ")"},
                         {kWhite, " - "}});
  door.io.WriteRemote("\033[s\033[37;1mMore \033[34m(\033[36my\033[34m/\033[36mn\033[34m) \033[37m- ", 0);
  const bool more = WaitForEither(door, "YN") == 'Y';
  door.io.WriteRemote("\033[u\033[K", 0);
  screen.GotoXY(x, y);
  screen.ClrEol();
  screen.TextColor(kWhite);
  return more;
}

void ListFile(DoorContext& door, platform::File& file) {
  auto& screen = door.host.screen;
  // Counted from 1 and raised before the test, so the first prompt comes after 23 lines (counter
  // 24) and later ones after 24 more, at 48, 72 and so on.
  int counter = 1;
  // Line by line as it is listed: a log of gigabytes is never held whole.
  platform::TextLineReader reader(file);
  while (std::optional<std::string> next = reader.Next()) {
    std::string& line = *next;
    ++counter;
    if (line.size() > kLongestLine) line.resize(kLongestLine);
    for (char& c : line) {
      if (c == '\033') c = '<';
    }
    screen.Write(line);
    screen.Write("\r\n");
    door.io.WriteRemote(line, 1);
    if (counter % kLinesPerPage == 0 && !MorePrompt(door)) return;
  }
}

}  // namespace

std::uint8_t RunTextViewer(DoorContext& door) {
  auto& screen = door.host.screen;
  WriteChatNotice(door, ExpandTextCodes(door.config.asciiDumpString.str(), door), kNoticeLength);
  Bleep(door.host.speaker, door.host.clock, door.config);
  const std::string name = AskFileName(door);

  screen.SetTextAttr(7);
  screen.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
  screen.ClrScr();
  // Tested before anything below goes out, so a wrong name does not clear the caller's screen.
  if (name.empty() || !door.host.files.Exists(name)) return kRedrawChat;

  // ESC[H: a VT-style terminal does not home the cursor on a clear.
  door.io.WriteRemote("\033[2J\033[H\033[37;1;40m", 0);
  constexpr std::uint8_t kStatusAttr = 0x1F;
  screen.PutText(1, 25, std::string(79, ' '), kStatusAttr);
  const std::string title =
      door.state.programName.str() + "v" + door.state.version.str() + " Viewing File - ";
  screen.PutText(1, 25, title, kStatusAttr);
  screen.PutText(1 + static_cast<int>(title.size()), 25, UpperCaseAscii(name), 0x1B);
  // The window ends one line above the status line, so the listing scrolls without moving it.
  screen.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight - 1);
  screen.SetTextAttr(kWhite);

  {
    // The inner scope ends the file object's life before the wait for ENTER.
    platform::File file = door.host.files.Open(name, platform::OpenMode::kRead);
    ListFile(door, file);
  }

  door.io.WriteRemote("\033[37;1mPress \033[34mENTER \033[37mTo Continue : ", 0);
  LocalColoured(screen, {{kWhite, "Press "}, {kLightBlue, "ENTER "}, {kWhite, "To Continue : "}});
  WaitForEither(door, "\r");
  screen.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
  return kRedrawChat;
}

}  // namespace vel::door
