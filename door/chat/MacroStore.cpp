/*
 * Puts a new macro into a free record of a file that other nodes may be using. TryStore makes one
 * pass over the records and reports how it went; StoreNewMacro repeats the pass only while free
 * records were held by others.
 */
#include "door/chat/MacroStore.h"

#include "common/RecordFile.h"
#include "platform/Clock.h"

namespace vel::door::chat {
namespace {

enum class Attempt { kStored, kNoFreeRecord, kFreeRecordsBusy };

Attempt TryStore(platform::File& file, const MacroEntry& entry, std::size_t& stored_at) {
  const std::size_t records =
      static_cast<std::size_t>(std::min<std::uint64_t>(file.Size() / kMacroRecordSize, kMacroRecordCount));
  bool busy = false;
  for (std::size_t index = 0; index < records; ++index) {
    // This first look takes no lock, which spares locking records in use; the read under the lock
    // decides.
    if (!ReadMacroEntryAt(file, index).keyword.empty()) continue;
    // A record another node is writing just now is not free for us.
    const record::RecordLock lock(file, kMacroRecordSize, index);
    if (!lock.held()) {
      busy = true;
      continue;
    }
    if (!ReadMacroEntryAt(file, index).keyword.empty()) continue;
    WriteMacroEntryAt(file, index, entry);
    // The commit comes while the lock is still held; it is released when the function returns.
    file.Commit();
    stored_at = index;
    return Attempt::kStored;
  }
  return busy ? Attempt::kFreeRecordsBusy : Attempt::kNoFreeRecord;
}

}  // namespace

std::optional<std::size_t> StoreNewMacro(const platform::FileSystem& files, platform::Clock& clock,
                                         std::string_view path, const MacroEntry& entry) {
  platform::File file = files.Open(path, platform::OpenMode::kReadWrite);
  for (int attempt = 1;; ++attempt) {
    std::size_t stored_at = 0;
    switch (TryStore(file, entry, stored_at)) {
      case Attempt::kStored:
        return stored_at;
      case Attempt::kNoFreeRecord:
        return std::nullopt;
      case Attempt::kFreeRecordsBusy:
        // The last attempt is not followed by a sleep, so 20 attempts wait 19 times 50 ms, 950 ms
        // in all.
        if (attempt == kBusyAttempts) return std::nullopt;
        clock.SleepMs(kBusyRetryDelay_ms);
        break;
    }
  }
}

}  // namespace vel::door::chat
