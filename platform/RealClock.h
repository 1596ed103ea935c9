#pragma once
// The host's clocks: a monotonic count for delays and the local wall clock.

#include "platform/Clock.h"

namespace vel::platform {

class RealClock final : public Clock {
 public:
  std::int64_t MonotonicMs() const override;
  LocalTime Now() const override;
  void SleepMs(std::int64_t ms) override;
};

}  // namespace vel::platform
