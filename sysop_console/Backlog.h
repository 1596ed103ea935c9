#pragma once
// Output owed to one console, as whole frames: what its socket took is
// counted off the front, and a backlog that is dropped keeps the rest of a
// frame already begun, so the console's stream stays whole.

#include <cstdint>
#include <span>
#include <vector>

#include "sysop_console/ConsoleProtocol.h"

namespace vel::sysop_console {

class Backlog {
 public:
  void Append(FrameType type, std::span<const std::uint8_t> payload) { AppendFrame(bytes_, type, payload); }
  // Frames already encoded (a screen's runs of cells, built once for every console).
  void AppendEncoded(std::span<const std::uint8_t> frames) {
    bytes_.insert(bytes_.end(), frames.begin(), frames.end());
  }

  std::span<const std::uint8_t> Unsent() const { return std::span(bytes_).subspan(sent_); }
  std::size_t size() const { return bytes_.size() - sent_; }
  bool empty() const { return size() == 0; }
  // The socket took n bytes from the front of Unsent.
  void Sent(std::size_t n);
  // Everything not yet begun goes.
  void Drop();

 private:
  // Where the frame that holds byte at ends.
  std::size_t FrameEndAfter(std::size_t at) const;

  std::vector<std::uint8_t> bytes_;
  std::size_t sent_ = 0;
};

}  // namespace vel::sysop_console
