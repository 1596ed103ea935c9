/*
 * Lists the macros the caller may use, page by page on both screens, then may let a new one be
 * defined. Run sets the order: header, list, offer, and a wait for Enter. The cursor position
 * saved after the list is where the later prompts are drawn, each over the one before. A new macro
 * goes through StoreNewMacro into the file and then into the table in memory that the book reads
 * by reference.
 */
#include "door/chat/MacroListing.h"

#include <algorithm>
#include <string>

#include "common/AsciiText.h"
#include "common/CharClass.h"
#include "common/NameChecksum.h"
#include "door/base/DoorContext.h"
#include "door/base/StatusBar.h"
#include "door/base/TextCodes.h"
#include "door/chat/ChatScreens.h"
#include "door/chat/ChatWait.h"
#include "door/chat/EndChat.h"
#include "door/chat/MacroBook.h"
#include "door/chat/MacroStore.h"
#include "door/tools/SysopTools.h"

namespace vel::door::chat {
namespace {

constexpr int kFirstListRow = 5;
// Entries stand on rows 5 to 19, which makes 15 to a page.
constexpr int kPageEndRow = 20;
constexpr int kLastClearedRow = 23;
constexpr int kKeywordColumn = 2;
constexpr int kReplacementColumn = 36;
constexpr std::size_t kKeywordLength = 25;
constexpr std::size_t kReplacementLength = 35;
// From column 36, 44 cells end at column 79, one short of the screen's edge.
constexpr std::size_t kListedWidth = 44;
constexpr char kDoubleLine = '\315';
constexpr char kFullBlock = '\333';
constexpr int kHighestColour = 15;

class Listing {
 public:
  Listing(DoorContext& door, ChatView view)
      : door_(door),
        io_(door.io),
        view_(view),
        book_(door.state.macros, true,
              [&door](std::string_view text) { return ExpandTextCodes(text, door); }) {}

  void Run() {
    io_.FlushOutput();
    io_.PurgeInput();
    DrawHeader();
    // An N at "More" leaves the listing at once, without the offer to define a macro and without
    // the wait for Enter.
    if (!ListEntries()) return;
    io_.WriteLine("", 1);
    io_.SetColour(kLightBlue);
    io_.Write("END OF MACRO LIST");
    io_.WriteLine("", 1);
    // This is taken after the list's closing line, since the list's length decides where the
    // prompts can stand.
    saved_x_ = door_.host.screen.WhereX();
    saved_y_ = door_.host.screen.WhereY();
    if (DefinitionOffered()) {
      Prompt("Would You Like To Define a Macro? (y/n) : ");
      if (WaitYesOrNo()) Define();
    }
    Prompt("Press ENTER to Exit (> ");
    while (WaitKeyFromEitherSide(door_, view_) != 13) {
    }
  }

 private:
  MacroRights CallerRights() const {
    const auto& caller = door_.state.caller;
    // sysopWindow stays false, so the list follows the caller's rights whichever side asked for
    // it. The name is upper-cased before the checksum, just as Define does it, or the caller's own
    // macros would not match.
    return MacroRights{.callerPrivileged = caller.securityLevel >= door_.config.emergencySecurity,
                       .localMode = door_.state.localMode,
                       .callerChecksum = NameChecksum(UpperCaseAscii(caller.fullName.str()))};
  }

  void DrawHeader() {
    const std::string header = door_.state.configDir + "MacroHdr.ANS";
    if (door_.host.files.Exists(header)) {
      auto& screen = door_.host.screen;
      io_.SetColour(7);
      io_.ClearScreen();
      // The window leaves out the bottom row while the file is shown, so the file's text cannot
      // scroll it; the full window is back before the status bar's row is drawn.
      screen.SetWindowKeepCursor(1, 1, platform::kScreenWidth, platform::kScreenHeight - 1);
      io_.ShowFile(header);
      screen.SetWindowKeepCursor(1, 1, platform::kScreenWidth, platform::kScreenHeight);
      DrawStatusBarRow(door_, view_.typing);
      return;
    }
    DrawStatusBar(door_, view_.typing,
                  view_.screenFile ? BarUnder::kChatScreenFile : BarUnder::kClearedScreens);
    DrawTitle(door_);
    io_.GotoXY(1, 2);
    io_.SetColour(kWhiteOnBlue);
    io_.Write(" Macro Keyword                     Expression To Replace With                  ");
    io_.GotoXY(1, 3);
    io_.SetColour(kBlue);
    io_.Write(std::string(79, kDoubleLine));
  }

  void WriteCells(const MacroText& text) {
    // Each cell may have its own colour, so the text goes out one character at a time.
    for (const MacroCell& cell : text.cells) {
      io_.SetColour(cell.colour);
      io_.Write(std::string(1, cell.ch));
    }
  }

  // False when the caller answered "N" to "More".
  bool ListEntries() {
    const MacroRights rights = CallerRights();
    int row = kFirstListRow;
    const auto& table = door_.state.macros;
    for (std::size_t i = 0; i < table.size(); ++i) {
      // An empty keyword marks a free entry. Entries passed over use up no row, yet the number
      // given to Text below still comes from the table position: index 4 is entry 5.
      if (table[i].keyword.empty() || !MayUseMacro(table[i], rights)) continue;
      io_.GotoXY(kKeywordColumn, row);
      io_.SetColour(kWhite);
      io_.Write(table[i].keyword.str());
      io_.GotoXY(kReplacementColumn, row);
      WriteCells(book_.Text(static_cast<int>(i + 1), kListedWidth));
      io_.WriteLine("", 1);
      // The 15th entry brings row from 19 to 20 and so to the question. It is asked as soon as the
      // page is full, without a look at whether more entries follow.
      if (++row < kPageEndRow) continue;
      io_.WriteLine("", 1);
      WriteFixedClassColoured(door_, "More (y/n) : ");
      const std::uint8_t answer = WaitKeyFromEitherSide(door_, view_);
      // The page is wiped before the answer is looked at, so the area is empty whether the list
      // goes on or stops. Any key but N goes on.
      for (int y = kFirstListRow; y <= kLastClearedRow; ++y) {
        io_.GotoXY(1, y);
        io_.ClearToEol();
      }
      io_.GotoXY(1, kFirstListRow);
      row = kFirstListRow;
      if (answer == 'N' || answer == 'n') return false;
    }
    return true;
  }

  bool DefinitionOffered() const {
    const auto& table = door_.state.macros;
    // Define relies on this: it puts the new macro into the first table entry with an empty
    // keyword.
    const bool room =
        std::any_of(table.begin(), table.end(), [](const MacroEntry& e) { return e.keyword.empty(); });
    return door_.config.createMacros && room && door_.host.files.Exists(door_.state.configDir + "Macro.Cfg");
  }

  void Prompt(std::string_view text, int row_offset = 0) {
    io_.GotoXY(saved_x_, saved_y_ + row_offset);
    // The rest of the row is cleared because a shorter prompt would leave the end of a longer one,
    // or of typed text, behind it.
    io_.ClearToEol();
    WriteFixedClassColoured(door_, text);
  }

  bool WaitYesOrNo() {
    // Other keys, Enter among them, are ignored, so there is no default answer.
    while (true) {
      const std::uint8_t key = WaitKeyFromEitherSide(door_, view_);
      if (key == 'Y' || key == 'y') return true;
      if (key == 'N' || key == 'n') return false;
    }
  }

  std::string ReadText(std::size_t max_length, bool upper_case) {
    io_.SetColour(kWhite);
    return io_.ReadLine(static_cast<int>(max_length), upper_case);
  }

  int ReadColour() {
    while (true) {
      Prompt("Colour # ");
      for (int colour = 1; colour <= kHighestColour; ++colour) {
        io_.SetColour(static_cast<std::uint8_t>(colour));
        io_.Write(std::string(2, kFullBlock));
        if (colour < kHighestColour) io_.Write(" ");
      }
      WriteFixedClassColoured(door_, " (> ");
      // The column behind the prompt is kept, because writing the numbers on the row below moves
      // the cursor away from the input position.
      const int x = door_.host.screen.WhereX();
      io_.GotoXY(saved_x_, saved_y_ + 1);
      io_.SetColour(kLightCyan);
      io_.Write("          01 02 03 04 05 06 07 08 09 10 11 12 13 14 15");
      io_.GotoXY(x, saved_y_);
      const std::string typed = ReadText(2, false);
      int number = 0;
      // Characters other than digits are skipped: "12" gives 12 and "7x" gives 7. Empty input, "0"
      // or "x" gives 0, and the question is drawn again.
      for (char c : typed) number = c >= '0' && c <= '9' ? number * 10 + (c - '0') : number;
      if (number != 0) return number;
    }
  }

  void Define() {
    Prompt("Original Word (> ");
    const std::string keyword = ReadText(kKeywordLength, true);
    // An empty word, here or for the replacement, gives up the definition before anything is
    // stored.
    if (keyword.empty()) return;
    Prompt("Replacement Word (> ");
    const std::string replacement = ReadText(kReplacementLength, false);
    if (replacement.empty()) return;
    const int colour = ReadColour();
    // The colour question used two rows, the palette and the numbers under it, so both are
    // cleared.
    for (int offset : {0, 1}) {
      io_.GotoXY(saved_x_, saved_y_ + offset);
      io_.ClearToEol();
    }
    MacroEntry entry = NewMacroEntry(static_cast<std::uint8_t>(colour));
    entry.keyword = keyword;
    entry.replacement = replacement;
    // The checksum of the caller's name marks the macro as the caller's own; MayUseMacro casts it
    // back to unsigned when it compares.
    entry.creator =
        static_cast<std::int32_t>(NameChecksum(UpperCaseAscii(door_.state.caller.fullName.str())));
    // The file comes first: if no record could be had, the table in memory stays as it was.
    if (!StoreNewMacro(door_.host.files, door_.host.clock, door_.state.configDir + "Macro.Cfg", entry))
      return;
    auto& table = door_.state.macros;
    const auto free =
        std::find_if(table.begin(), table.end(), [](const MacroEntry& e) { return e.keyword.empty(); });
    *free = entry;
  }

  DoorContext& door_;
  doorio::DoorIo& io_;
  ChatView view_;
  MacroBook book_;
  int saved_x_ = 1;
  int saved_y_ = 1;
};

}  // namespace

std::uint8_t RunMacroListing(DoorContext& door, ChatView view) {
  if (!door.config.viewMacros) return 0;
  Listing(door, view).Run();
  return kRedrawChat;
}

}  // namespace vel::door::chat
