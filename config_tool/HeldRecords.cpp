/*
 * Opens a shared file and tries repeatedly to lock a run of its records, ending with either a lock
 * or a reason in problem_.
 */
#include "config_tool/HeldRecords.h"

namespace vel::config_tool {

HeldRecords::HeldRecords(const platform::FileSystem& files, platform::Clock& clock, std::string_view name,
                         std::size_t record_size, std::size_t first, std::size_t count) {
  platform::OpenResult opened = files.TryOpen(name, platform::OpenMode::kReadWrite);
  if (!opened.file) {
    problem_ = "cannot open it for writing (DOS error " + std::to_string(opened.dos_error) + ")";
    return;
  }
  file_.emplace(std::move(*opened.file));
  for (int attempt = 1; attempt <= kHoldAttempts; ++attempt) {
    lock_.emplace(*file_, record_size, first, count);
    if (lock_->held()) return;
    // held() only tests that lock_ has a value, so a failed lock must not stay in it.
    lock_.reset();
    if (attempt < kHoldAttempts) clock.SleepMs(kHoldRetryDelay_ms);
  }
  problem_ = "another node is changing it; try again";
}

}  // namespace vel::config_tool
