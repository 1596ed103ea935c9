#pragma once
// The CPU time and the context switches of the calling thread so far, for
// the benchmarks that measure what a waiting door costs: the difference of
// two readings is what the thread used between them. ProcessCpuMs: the same
// for another process (a door under test), from /proc.

#include <optional>

namespace vel::platform::testing {

struct ThreadUsage {
  double cpu_us = 0;  // user and system time
  long switches = 0;  // voluntary and involuntary: every wake-up after a block is one
  static ThreadUsage Now();
};

// User and system time the process has used so far; nullopt once it is gone.
std::optional<double> ProcessCpuMs(int pid);

}  // namespace vel::platform::testing
