#include "sysop_console/Backlog.h"

#include <algorithm>

namespace vel::sysop_console {
namespace {

// Sent bytes are taken off the front once this many have gathered, so a
// console that reads slowly costs no copy of its whole backlog per send.
constexpr std::size_t kCompactAfter = 16 * 1024;

}  // namespace

std::size_t Backlog::FrameEndAfter(std::size_t at) const {
  std::size_t end = 0;
  while (end <= at && end + kFrameHeaderSize <= bytes_.size())
    end += kFrameHeaderSize + static_cast<std::size_t>(bytes_[end + 1] | (bytes_[end + 2] << 8));
  return std::min(end, bytes_.size());
}

void Backlog::Sent(std::size_t n) {
  sent_ = std::min(sent_ + n, bytes_.size());
  if (sent_ == bytes_.size()) {
    bytes_.clear();
    sent_ = 0;
    return;
  }
  if (sent_ < kCompactAfter) return;
  // Whole frames sent go; the front stays a frame's start.
  std::size_t whole = 0;
  while (whole + kFrameHeaderSize <= sent_) {
    const std::size_t next = whole + kFrameHeaderSize + (bytes_[whole + 1] | (bytes_[whole + 2] << 8));
    if (next > sent_) break;
    whole = next;
  }
  bytes_.erase(bytes_.begin(), bytes_.begin() + static_cast<std::ptrdiff_t>(whole));
  sent_ -= whole;
}

void Backlog::Drop() {
  if (sent_ == 0) {
    bytes_.clear();
    return;
  }
  bytes_.resize(FrameEndAfter(sent_ - 1));
  if (sent_ == bytes_.size()) {
    bytes_.clear();
    sent_ = 0;
  }
}

}  // namespace vel::sysop_console
