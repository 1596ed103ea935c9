#include "tests/support/FileSizeLimit.h"

#include <sys/resource.h>

#include <csignal>

#include "platform/RunTimeError.h"

namespace vel::platform::testing {

FileSizeLimit::FileSizeLimit(std::uint64_t max_bytes) {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) != 0) throw RunTimeError(1, "cannot read the file size limit");
  previous_limit_ = limit.rlim_cur;
  // The write is to fail with an error, not to end the process.
  previous_handler_ = std::signal(SIGXFSZ, SIG_IGN);
  limit.rlim_cur = static_cast<rlim_t>(max_bytes);
  if (::setrlimit(RLIMIT_FSIZE, &limit) != 0) {
    std::signal(SIGXFSZ, previous_handler_);
    throw RunTimeError(1, "cannot set the file size limit");
  }
}

FileSizeLimit::~FileSizeLimit() {
  rlimit limit{};
  if (::getrlimit(RLIMIT_FSIZE, &limit) == 0) {
    limit.rlim_cur = static_cast<rlim_t>(previous_limit_);
    ::setrlimit(RLIMIT_FSIZE, &limit);
  }
  std::signal(SIGXFSZ, previous_handler_);
}

}  // namespace vel::platform::testing
