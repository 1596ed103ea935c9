#pragma once
// The CPU time and the context switches of the calling thread so far, for
// the benchmarks that measure what a waiting door costs: the difference of
// two readings is what the thread used between them.

namespace vel::platform::testing {

struct ThreadUsage {
  double cpu_us = 0;  // user and system time
  long switches = 0;  // voluntary and involuntary: every wake-up after a block is one
  static ThreadUsage Now();
};

}  // namespace vel::platform::testing
