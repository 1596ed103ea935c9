/*
 * Lets the SysOp edit the macros page by page and starts the sorter. EditMacros has the file made
 * or converted first, then alternates between ChoosePage and EditPage. EditPage reads the whole
 * file for each list, locks the chosen record, reads it again and passes it to EditEntry, whose
 * result is written to the same place. No list is kept between rounds, so an edit is seen again
 * only through the file.
 */
#include "config_tool/MacroEditor.h"

#include <array>
#include <string>

#include "common/AsciiText.h"
#include "common/CharClass.h"
#include "common/ConsoleHelpers.h"
#include "common/NameChecksum.h"
#include "common/ProductInfo.h"
#include "config_tool/FileMenu.h"
#include "config_tool/HeldRecords.h"
#include "config_tool/MacroFile.h"

namespace vel::config_tool {

namespace {

using platform::Cell;
using platform::Screen;

// 23 rows on 5 pages make 115, the number of records in the file, so no page reaches past the last
// entry. The two must change together.
constexpr int kRowsPerPage = 23;
constexpr int kPages = 5;
constexpr std::size_t kKeywordChars = 25;
constexpr std::size_t kReplacementChars = 40;
constexpr char kPad = '\372';

// The result has exactly the given width: longer text is cut, shorter text filled with kPad.
std::string Padded(std::string_view text, std::size_t width) {
  std::string out(text.substr(0, std::min(text.size(), width)));
  out.resize(width, kPad);
  return out;
}

std::string_view TypeText(const MacroEntry& entry) {
  // The creator is tested before the keyword, so a record kept for the SysOp shows SYSOP even
  // without a keyword. Each text is eight characters long to keep the rows equal.
  if (entry.creator == kCreatorSysopOnly) return "  SYSOP ";
  if (entry.keyword.empty()) return "  \372\372\372\372\372 ";
  if (entry.creator == kCreatorAllUsers) return "  ALL   ";
  return "  USER  ";
}

std::string RowText(const MacroEntry& entry) {
  // With the row drawn from column 3, the replacement starts at 3 + 25 + 3 = 31, where EditEntry
  // opens its field. A change of these widths has to be made there too.
  return Padded(entry.keyword, kKeywordChars) + "   " + Padded(entry.replacement, kReplacementChars) +
         std::string(TypeText(entry));
}

// Does not return, so code after a check that calls it can rely on the file's size.
[[noreturn]] void RefuseInvalidFile() {
  throw EndOfRun(
      "\r\n\r\n\372 MacroFile is in invalid format \372\r\n\372 Please delete MACRO.CFG and re-run VELCONF. "
      "\372\r\n\r\n");
}

int ChoosePage(Utility& utility, int last_page) {
  static const std::array<std::string, kPages> kItems{"Page #1", "Page #2", "Page #3", "Page #4", "Page #5"};
  Screen& screen = utility.screen();
  screen.SetCursorVisible(false);
  RestoreScreen(screen, utility.backdrop);
  Shadow(screen, 9, 3, 7, 17);
  Box(screen, 8, 1, 7, 17);
  return PickList(utility, last_page, kItems, ListPlace{4, 9, 4, 11});
}

void DrawEntryList(Screen& screen, const std::vector<MacroEntry>& entries, int first) {
  Box(screen, 1, 1, 25, 80);
  screen.PutText(2, 1, " User Keyword ", 11);
  screen.PutText(30, 1, " Macro ", 11);
  screen.PutText(72, 1, " Type ", 11);
  // Only the mark at the right edge is drawn here; the texts of the rows come from PickList.
  // Masking the colour keeps its low four bits, the foreground, so 0x1E is shown as 0x0E.
  for (int row = 0; row < kRowsPerPage; ++row) {
    const MacroEntry& entry = entries[static_cast<std::size_t>(first + row)];
    const bool used = !entry.keyword.empty();
    screen.Put(
        79, row + 2,
        Cell{static_cast<std::uint8_t>(used ? 0376 : ' '), static_cast<std::uint8_t>(entry.colour & 0x0F)});
  }
}

void ChooseCreator(Utility& utility, MacroEntry& entry) {
  static const std::array<std::string, 4> kItems{"No Status Change", "System Operator(s) Only",
                                                 "New Creator Name", "All Users Allowed"};
  Screen& screen = utility.screen();
  Shadow(screen, 12, 39, 6, 27);
  Box(screen, 11, 37, 6, 27);
  switch (PickList(utility, 1, kItems, ListPlace{39, 12, 39, 23})) {
    case 2:
      entry.creator = kCreatorSysopOnly;
      break;
    case 3: {
      TitledEditBox(screen, "Macro Creator Name", EditBoxWidth::kNarrow);
      std::string name = utility.config.sysopName.str();
      // Only a checksum of the name is stored, so the name cannot be shown again later. It is put
      // in upper case first, so that its spelling in small or capital letters makes no difference.
      if (EditText(utility, name, 58))
        entry.creator = static_cast<std::int32_t>(NameChecksum(UpperCaseAscii(name)));
      break;
    }
    case 4:
      entry.creator = kCreatorAllUsers;
      break;
    // Both "No Status Change" and leaving the list end here and keep the creator.
    default:
      break;
  }
}

// The entry after the SysOp's edit, or nothing when the edit is dropped.
std::optional<MacroEntry> EditEntry(Utility& utility, MacroEntry entry, int row) {
  Screen& screen = utility.screen();
  // A free record starts open to all users, so "No Status Change" on a new macro means exactly
  // that.
  if (entry.keyword.empty()) entry.creator = kCreatorAllUsers;
  std::string keyword = entry.keyword.str();
  EditTextAt(utility, 3, row + 1, keyword, kKeywordChars);
  entry.keyword = UpperCaseAscii(keyword);
  if (!entry.keyword.empty()) {
    std::string replacement = entry.replacement.str();
    EditTextAt(utility, 31, row + 1, replacement, kReplacementChars);
    entry.replacement = replacement;
  }
  // A macro needs both texts. If either is empty, the SysOp is asked below whether to clear the
  // whole record.
  if (!entry.keyword.empty() && !entry.replacement.empty()) {
    ChooseCreator(utility, entry);
    // Sorting gives free entries colour 0, which is offered as 15 here.
    if (const auto colour = ChooseColour(utility, entry.colour == 0 ? 15 : entry.colour, false)) {
      entry.colour = static_cast<std::uint8_t>(*colour);
    }
    return entry;
  }
  screen.PutText(2, row + 1, std::string(77, ' '), attr::kItem);
  screen.SetTextAttr(attr::kItem);
  WriteAt(screen, 2, row + 1, " Save EMPTY Field? (y/n) : ");
  screen.SetCursorVisible(true);
  const platform::KeyEvent answer = utility.NextKey();
  // Any key but Y drops the edit, and EditPage then writes nothing.
  if (!answer.IsChar('Y') && !answer.IsChar('y')) return std::nullopt;
  entry.keyword = "";
  entry.replacement = "";
  entry.colour = 1;
  entry.creator = kCreatorAllUsers;
  return entry;
}

void EditPage(Utility& utility, int page) {
  const int first = (page - 1) * kRowsPerPage;
  int row = 1;
  for (;;) {
    const std::vector<MacroEntry> entries = ReadMacroFile(utility.files());
    Screen& screen = utility.screen();
    screen.SetCursorVisible(false);
    DrawEntryList(screen, entries, first);
    std::vector<std::string> rows;
    for (int r = 0; r < kRowsPerPage; ++r)
      rows.push_back(RowText(entries[static_cast<std::size_t>(first + r)]));
    row = PickList(utility, row, rows, ListPlace{3, 2, 3, 75});
    if (row == 0) return;
    // For row 4 of page 2, first is 23 and the index 23 + 4 - 1 = 26.
    const std::size_t index = static_cast<std::size_t>(first + row - 1);
    // Held from here until it is written: a door defining a macro meanwhile takes another record.
    HeldRecords held(utility.files(), utility.host().clock, kMacroFileName, kMacroRecordSize, index);
    if (!held.held()) {
      ReportFailedSave(utility, kMacroFileName, held.problem());
      continue;
    }
    const MacroEntry current = ReadMacroEntryAt(held.file(), index);
    // The record changed between drawing the list and getting the lock, so its row is drawn again
    // before the edit begins.
    if (current != entries[index]) {
      screen.PutText(3, row + 1, RowText(current), attr::kItem);
      Shadow(screen, row + 1, 3, 1, 75, attr::kHighlight);
    }
    const std::optional<MacroEntry> edited = EditEntry(utility, current, row);
    if (!edited) continue;
    WriteMacroEntryAt(held.file(), index, *edited);
    // The lock is still held here; it goes when held leaves scope at the end of this round, as it
    // also does on the continue above.
    held.file().Commit();
  }
}

}  // namespace

AfterItem EditMacros(Utility& utility) {
  const MacroFilePrepared prepared = PrepareMacroFile(utility.files());
  if (prepared.check == MacroFileCheck::kInvalid) RefuseInvalidFile();
  if (prepared.check == MacroFileCheck::kNotSaved) {
    ReportFailedSave(utility, kMacroFileName, prepared.problem);
    return AfterItem::kStay;
  }
  int page = 1;
  for (;;) {
    const int chosen = ChoosePage(utility, page);
    if (chosen == 0) break;
    page = chosen;
    utility.Bleep();
    EditPage(utility, page);
  }
  return AfterItem::kStay;
}

AfterItem SortMacros(Utility& utility) {
  // Nothing is made or converted on this path, so a file of the previous layout is refused below
  // like any other wrong size.
  if (!utility.files().Exists(kMacroFileName)) return AfterItem::kStay;
  // Sorting a file of the wrong size would lose or invent records.
  if (utility.files().SizeOf(kMacroFileName) != kMacroFileSize) RefuseInvalidFile();
  Screen& screen = utility.screen();
  TitledEditBox(screen, "Macro Sort", EditBoxWidth::kWide);
  WriteAt(screen, 6, 14, "       Sorting " + std::string(kProgramName) + " MACRO.CFG, Please Wait .. ");
  const SaveResult saved = SortMacroFile(utility.files(), utility.host().clock);
  if (!saved.saved) {
    ReportFailedSave(utility, kMacroFileName, saved.problem);
    return AfterItem::kStay;
  }
  utility.WaitMs(500);
  WriteAt(screen, 6, 15, "Press A Key ..");
  utility.NextKey();
  return AfterItem::kStay;
}

}  // namespace vel::config_tool
