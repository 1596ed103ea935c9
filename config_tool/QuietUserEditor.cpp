/*
 * Lists the names of the NoPage file and lets the SysOp edit them one at a time, writing each
 * record back in place. The list is read once on opening, but a picked record is held and read
 * again before its edit, so the file and not the list decides what the edit starts from. The file
 * must exist before the list is read, which is why a missing one is made first. ESC in the list
 * ends the loop.
 */
#include "config_tool/QuietUserEditor.h"

#include <string>
#include <vector>

#include "common/NoPageRecord.h"
#include "common/RecordFile.h"
#include "config_tool/FileMenu.h"
#include "config_tool/HeldRecords.h"
#include "config_tool/SafeSave.h"

namespace vel::config_tool {

namespace {

using platform::Screen;

constexpr std::size_t kNameChars = 36;

std::vector<NoPageRecord> ReadQuietUsers(const platform::FileSystem& files) {
  platform::File file = files.Open(kNoPageFileName, platform::OpenMode::kRead);
  std::vector<NoPageRecord> records;
  for (std::size_t i = 0; i < kNoPageRecordCount; ++i) records.push_back(ReadNoPageRecordAt(file, i));
  return records;
}

// Padding to 36 characters makes the room left in a name visible and gives a free record a row
// that can be seen.
std::string RowText(const NoPageRecord& record) {
  std::string text = record.name.str();
  if (text.size() < kNameChars) text.resize(kNameChars, '\372');
  return text;
}

// A missing file is made with 23 free records; false when that failed (already reported).
bool EnsureFile(Utility& utility) {
  if (utility.files().Exists(kNoPageFileName)) return true;
  std::vector<std::uint8_t> bytes;
  for (std::size_t i = 0; i < kNoPageRecordCount; ++i) {
    const auto record = WriteNoPageRecord(NewNoPageRecord());
    bytes.insert(bytes.end(), record.begin(), record.end());
  }
  const SaveResult saved = SaveFileSafely(utility.files(), kNoPageFileName, bytes);
  if (!saved.saved) ReportFailedSave(utility, kNoPageFileName, saved.problem);
  return saved.saved;
}

}  // namespace

AfterItem EditQuietUsers(Utility& utility) {
  Screen& screen = utility.screen();
  utility.Bleep();
  Shadow(screen, 2, 29, 24, 40);
  Box(screen, 1, 27, 25, 40);
  if (!EnsureFile(utility)) {
    RestoreScreen(screen, utility.backdrop);
    return AfterItem::kStay;
  }
  std::vector<NoPageRecord> records = ReadQuietUsers(utility.files());
  int row = 1;
  for (;;) {
    std::vector<std::string> rows;
    for (const NoPageRecord& record : records) rows.push_back(RowText(record));
    screen.SetTextAttr(attr::kItem);
    // The window shrinks to the inside of the box, columns 28 to 65 and rows 2 to 24, so that
    // ClrScr leaves the frame alone; it is widened again before the list is drawn.
    screen.Window(28, 2, 65, 24);
    screen.ClrScr();
    screen.Window(1, 1, platform::kScreenWidth, platform::kScreenHeight);
    row = PickList(utility, row, rows, ListPlace{29, 2, 29, 36});
    if (row == 0) break;
    const std::size_t index = static_cast<std::size_t>(row - 1);
    // Held from here until it is written, so that a name saved meanwhile on another node stays.
    HeldRecords held(utility.files(), utility.host().clock, kNoPageFileName, kNoPageRecordSize, index);
    if (!held.held()) {
      ReportFailedSave(utility, kNoPageFileName, held.problem());
      continue;
    }
    records[index] = ReadNoPageRecordAt(held.file(), index);
    std::string name = records[index].name.str();
    // List row 1 lies on screen row 2, hence row + 1. When the edit does not end with Enter, the
    // record goes back just as it was read above.
    if (EditTextAt(utility, 29, row + 1, name, kNameChars)) records[index].name = name;
    WriteNoPageRecordAt(held.file(), index, records[index]);
    held.file().Commit();
  }
  RestoreScreen(screen, utility.backdrop);
  return AfterItem::kStay;
}

}  // namespace vel::config_tool
