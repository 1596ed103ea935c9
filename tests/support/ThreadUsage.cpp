#include "tests/support/ThreadUsage.h"

#include <sys/resource.h>
#include <time.h>
#include <unistd.h>

#include <fstream>
#include <sstream>
#include <string>

namespace vel::platform::testing {

// The CPU time comes from the thread's clock: getrusage leaves out what the
// thread has run since it last left the CPU (up to a scheduler tick), so a
// span that never blocks read as almost nothing.
ThreadUsage ThreadUsage::Now() {
  timespec cpu{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &cpu);
  rusage usage{};
  getrusage(RUSAGE_THREAD, &usage);
  return {static_cast<double>(cpu.tv_sec) * 1e6 + static_cast<double>(cpu.tv_nsec) / 1e3,
          usage.ru_nvcsw + usage.ru_nivcsw};
}

std::optional<double> ProcessCpuMs(int pid) {
  std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
  std::string line;
  if (!std::getline(file, line)) return std::nullopt;
  // The name in parentheses may hold spaces; the fields after it are fixed:
  // utime and stime are the 12th and 13th after the state.
  const std::size_t close = line.rfind(')');
  if (close == std::string::npos) return std::nullopt;
  std::istringstream fields(line.substr(close + 2));
  std::string field;
  double ticks = 0;
  for (int i = 0; i < 13 && fields >> field; ++i) {
    if (i >= 11) ticks += std::stod(field);
  }
  return ticks * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

}  // namespace vel::platform::testing
