/*
 * Lowers the process's own RLIMIT_FSIZE and ignores SIGXFSZ while the object lives, keeping both
 * earlier settings in Previous. Both are process-wide, so nested objects must end in reverse
 * order.
 */
#include "tests/support/FileSizeLimit.h"

#include <sys/resource.h>

#include <csignal>

#include "platform/RunTimeError.h"

namespace vel::platform::testing {

struct FileSizeLimit::Previous {
  rlim_t limit = 0;
  void (*handler)(int) = nullptr;
};

FileSizeLimit::FileSizeLimit(std::uint64_t max_bytes) : previous_(std::make_unique<Previous>()) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) throw RunTimeError(1, "cannot read the file size limit");
  previous_->limit = limit.rlim_cur;
  // The write is to fail with an error, not to end the process.
  previous_->handler = std::signal(SIGXFSZ, SIG_IGN);
  // Only the soft limit moves: an unprivileged process could not raise a lowered hard limit again.
  limit.rlim_cur = static_cast<rlim_t>(max_bytes);
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    // A constructor that throws gets no destructor call, so the handler goes back here.
    std::signal(SIGXFSZ, previous_->handler);
    throw RunTimeError(1, "cannot set the file size limit");
  }
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
    limit.rlim_cur = previous_->limit;
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  std::signal(SIGXFSZ, previous_->handler);
}

}  // namespace vel::platform::testing
