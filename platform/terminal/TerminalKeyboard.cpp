#include "platform/terminal/TerminalKeyboard.h"

#include <poll.h>

#include <algorithm>
#include <array>
#include <cerrno>

#include "platform/Clock.h"
#include "platform/terminal/TerminalDevice.h"

namespace vel::platform::terminal {

TerminalKeyboard::TerminalKeyboard(TerminalDevice* device, const Clock& clock,
                                   KeptScrollLock& kept_scroll_lock, bool control_stand_ins,
                                   std::function<void()> before_poll, std::function<void()> on_gone)
    : device_(device),
      clock_(clock),
      before_poll_(std::move(before_poll)),
      on_gone_(std::move(on_gone)),
      decoder_(device != nullptr && device->utf8()),
      // Only where the real light cannot be read do keys stand in for it.
      bindings_(device == nullptr || !device->ScrollLockLight().has_value(), control_stand_ins),
      kept_scroll_lock_(kept_scroll_lock),
      gone_(device == nullptr) {}

std::vector<int> TerminalKeyboard::WaitHandles() const {
  // The descriptor of a closed terminal stays ready, so waiting on it would return at once, over
  // and over.
  if (gone_) return {};
  return {device_->input_fd()};
}

void TerminalKeyboard::Poll() {
  if (before_poll_) before_poll_();
  if (!gone_) {
    pollfd p{device_->input_fd(), POLLIN, 0};
    while (poll(&p, 1, 0) > 0 && (p.revents & (POLLIN | POLLHUP | POLLERR | POLLNVAL)) != 0 && ReadOnce()) {
    }
  }
  TakeDue();
}

void TerminalKeyboard::TakeReady(std::span<const int> ready) {
  if (before_poll_) before_poll_();
  // The wait has looked already: the terminal is read only when it was found
  // readable, so a key costs the wait's one look and one read.
  if (!gone_ && std::find(ready.begin(), ready.end(), device_->input_fd()) != ready.end()) ReadOnce();
  TakeDue();
}

bool TerminalKeyboard::ReadOnce() {
  std::array<std::uint8_t, 256> buffer;
  const std::optional<long> read_now = device_->Read(buffer);
  if (!read_now) return false;
  const long n = *read_now;
  if (n <= 0) {
    // The SysOp's terminal closed (0, or EIO once hung up): no more keys, and
    // its handle, ready for good now, leaves the waits.
    gone_ = true;
    if (on_gone_) on_gone_();
    return false;
  }
  const std::int64_t now_ms = clock_.MonotonicMs();
  for (long i = 0; i < n; ++i) decoder_.Feed(buffer[static_cast<std::size_t>(i)], now_ms);
  return static_cast<std::size_t>(n) == buffer.size();
}

void TerminalKeyboard::TakeDue() {
  decoder_.Advance(clock_.MonotonicMs());
  TakeDecodedKeys();
}

void TerminalKeyboard::TakeDecodedKeys() {
  while (decoder_.HasKey()) {
    const std::uint8_t key = decoder_.NextKey();
    const bool extended = key == 0;
    if (bindings_.Translate(extended, extended ? decoder_.NextKey() : key, keys_))
      kept_scroll_lock_.on = !kept_scroll_lock_.on;
  }
}

bool TerminalKeyboard::KeyPressed() { return !keys_.empty(); }

std::uint8_t TerminalKeyboard::ReadKey() {
  if (keys_.empty()) return 0;
  const std::uint8_t key = keys_.front();
  keys_.pop_front();
  return key;
}

bool TerminalKeyboard::ScrollLock() {
  if (device_ != nullptr) {
    if (const auto light = device_->ScrollLockLight()) return *light;
  }
  return kept_scroll_lock_.on;
}

}  // namespace vel::platform::terminal
