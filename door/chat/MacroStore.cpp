/*
 * Finds a free record in the macro file, locks its bytes, checks it again and writes the entry
 * there.
 */
#include "door/chat/MacroStore.h"

namespace vel::door::chat {
namespace {

class RecordLock {
 public:
  RecordLock(platform::File& file, std::size_t index)
      : file_(file), offset_(index * kMacroRecordSize), held_(file.LockRegion(offset_, kMacroRecordSize) == 0) {}
  ~RecordLock() {
    if (held_) file_.UnlockRegion(offset_, kMacroRecordSize);
  }
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;
  bool held() const { return held_; }

 private:
  platform::File& file_;
  // Must stay declared before held_, whose initialiser locks the region at offset_; members are
  // initialised in order of declaration.
  std::uint64_t offset_;
  bool held_;
};

}  // namespace

std::optional<std::size_t> StoreNewMacro(const platform::FileSystem& files, std::string_view path,
                                         const MacroEntry& entry) {
  platform::File file = files.Open(path, platform::OpenMode::kReadWrite);
  // The division drops an incomplete record at the end, and records beyond kMacroRecordCount are
  // not looked at.
  const std::size_t records = static_cast<std::size_t>(std::min<std::uint64_t>(file.Size() / kMacroRecordSize,
                                                                               kMacroRecordCount));
  for (std::size_t index = 0; index < records; ++index) {
    if (!ReadMacroEntryAt(file, index).keyword.empty()) continue;
    // A record another node is writing just now is not free for us.
    const RecordLock lock(file, index);
    // The first check ran without a lock, so another node may have filled the record since. Either
    // failure moves on to the next record.
    if (!lock.held() || !ReadMacroEntryAt(file, index).keyword.empty()) continue;
    WriteMacroEntryAt(file, index, entry);
    file.Commit();
    return index;
  }
  return std::nullopt;
}

}  // namespace vel::door::chat
