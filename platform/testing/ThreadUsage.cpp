/*
 * Asks getrusage for the calling thread's counters and folds seconds and microseconds into one
 * figure: 1 s and 250 us become 1000250.
 */
#include "platform/testing/ThreadUsage.h"

#include <sys/resource.h>

namespace vel::platform::testing {

ThreadUsage ThreadUsage::Now() {
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return {static_cast<double>(usage.ru_utime.tv_sec) * 1e6 + static_cast<double>(usage.ru_utime.tv_usec) +
              static_cast<double>(usage.ru_stime.tv_sec) * 1e6 + static_cast<double>(usage.ru_stime.tv_usec),
          usage.ru_nvcsw + usage.ru_nivcsw};
}

}  // namespace vel::platform::testing
