#pragma once
// The host's clocks: a monotonic count for delays and the local wall clock.

#include <cstdint>
#include <limits>
#include <mutex>

#include "platform/Clock.h"

namespace vel::platform {

class RealClock final : public Clock {
 public:
  std::int64_t MonotonicMs() const override;
  LocalTime Now() const override;
  void SleepMs(std::int64_t ms) override;

 private:
  // The local time of the last second asked for: a key wait asks on every
  // pass, and the time zone's rules are worked through again only when the
  // second has turned (where the system's own call is cheap, unused).
  struct LastSecond {
    std::int64_t since_epoch = std::numeric_limits<std::int64_t>::min();
    LocalTime fields;
  };
  mutable std::mutex last_mutex_;
  mutable LastSecond last_;
};

}  // namespace vel::platform
