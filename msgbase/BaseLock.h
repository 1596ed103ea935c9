#pragma once
// The lock that serialises appends to a shared message base (a region of one
// or more bytes, taken as one), and the shared opening of its files. Other nodes hold the lock only for the
// moment of one append, so a refused lock is retried: 150 attempts, 100 ms apart.

#include <cstdint>
#include <string_view>

#include "platform/Files.h"

namespace vel::platform {
class Clock;
}

namespace vel::msgbase {

inline constexpr int kLockAttempts = 150;
inline constexpr std::int64_t kLockRetryDelay_ms = 100;
inline constexpr int kAccessDeniedAttempts = 150;
inline constexpr std::int64_t kAccessDeniedRetryDelay_ms = 100;

// Opens for shared reading and writing, repeating while the answer is
// "access denied" (another program may hold the file for a moment), 100 ms
// apart on the clock.
platform::OpenResult OpenShared(const platform::FileSystem& files, platform::Clock& clock,
                                std::string_view path);

// Held from Acquire to Release or destruction, so that no failure path can
// leave another node locked out.
class BaseLock {
 public:
  BaseLock(platform::File& file, std::uint64_t offset, std::uint64_t length, platform::Clock& clock)
      : file_(file), offset_(offset), length_(length), clock_(clock) {}
  BaseLock(const BaseLock&) = delete;
  BaseLock& operator=(const BaseLock&) = delete;
  ~BaseLock();

  // 0, or status::kLockFailed when another holder kept it through every attempt.
  int Acquire();
  // 0, or status::kLockFailed when the unlock was refused.
  int Release();
  bool held() const { return held_; }

 private:
  platform::File& file_;
  std::uint64_t offset_;
  std::uint64_t length_;
  platform::Clock& clock_;
  bool held_ = false;
};

}  // namespace vel::msgbase
