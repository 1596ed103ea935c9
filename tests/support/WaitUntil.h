#pragma once
// Waiting for an effect instead of sleeping a fixed time: a condition polled
// until it holds or the time is up, and the same for what a file comes to
// hold (a program writes it in its own time).
//
//   ASSERT_TRUE(WaitUntil([&] { return dir.Read("rc") != ""; }));
//   const std::string dump = WaitForFileText(path, [](const std::string& t) { return Count(t) == 2; });

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <thread>

namespace vel::platform::testing {

constexpr std::int64_t kEffectWaitMs = 10'000;
// Between looks; a condition that itself drives something (a door's poll of
// its sockets) is looked at more often.
constexpr std::int64_t kEffectPollMs = 20;

template <typename Condition>
bool WaitUntil(Condition condition, std::int64_t timeout_ms = kEffectWaitMs,
               std::int64_t poll_ms = kEffectPollMs) {
  const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  for (;;) {
    if (condition()) return true;
    if (std::chrono::steady_clock::now() >= end) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(poll_ms));
  }
}

// The file's text once it satisfies `done` (a file missing reads as empty),
// or what it holds when the time is up.
std::string WaitForFileText(const std::string& path, const std::function<bool(const std::string&)>& done,
                            std::int64_t timeout_ms = kEffectWaitMs);
// Once it holds `text`.
std::string WaitForFileText(const std::string& path, const std::string& text,
                            std::int64_t timeout_ms = kEffectWaitMs);

}  // namespace vel::platform::testing
