#include "msgbase/BaseLock.h"

#include "msgbase/MessageWriter.h"
#include "platform/Clock.h"

namespace vel::msgbase {
namespace {

// DOS answers 1 when file sharing is not loaded: a single-user machine,
// where the lock is not needed.
constexpr int kSharingNotLoaded = 1;

}  // namespace

platform::OpenResult OpenShared(const platform::FileSystem& files, platform::Clock& clock,
                                std::string_view path) {
  platform::OpenResult result;
  for (int attempt = 1; attempt <= kAccessDeniedAttempts; ++attempt) {
    result = files.TryOpen(path, platform::OpenMode::kReadWrite);
    // What is not a regular file (a directory, a FIFO) stays so: no retry.
    if (result.dos_error != platform::doserr::kAccessDenied || !files.Exists(path)) break;
    if (attempt < kAccessDeniedAttempts) clock.SleepMs(kAccessDeniedRetryDelay_ms);
  }
  return result;
}

BaseLock::~BaseLock() {
  if (!held_) return;
  try {
    file_.UnlockRegion(offset_, length_);
  } catch (...) {
    // Nothing more can be done for the lock while unwinding.
  }
}

int BaseLock::Acquire() {
  for (int attempt = 1; attempt <= kLockAttempts; ++attempt) {
    const int answer = file_.LockRegion(offset_, length_);
    if (answer == 0 || answer == kSharingNotLoaded) {
      held_ = true;
      return status::kOk;
    }
    if (answer != platform::doserr::kLockViolation) break;
    if (attempt < kLockAttempts) clock_.SleepMs(kLockRetryDelay_ms);
  }
  return status::kLockFailed;
}

int BaseLock::Release() {
  if (!held_) return status::kOk;
  held_ = false;
  const int answer = file_.UnlockRegion(offset_, length_);
  return answer == 0 || answer == kSharingNotLoaded ? status::kOk : status::kLockFailed;
}

}  // namespace vel::msgbase
