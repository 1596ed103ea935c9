#pragma once
// What a caller's line does with its bytes on every host: the caller's
// bytes decoded (telnet, UTF-8) into the input queue, no more than a
// receive buffer holds; the door's bytes encoded and gathered for sending,
// with the answers to the caller's telnet negotiations among them. The
// lines (StreamLine, the Windows socket and COM lines) read, send and wait.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>

#include "platform/comm/TelnetCodec.h"
#include "platform/comm/Utf8Codec.h"

namespace vel::platform::comm {

class LineTraffic {
 public:
  // More unread input than this is dropped, as a full receive buffer would.
  static constexpr std::size_t kInputLimit = 64 * 1024;
  // Gathered output is sent once it reaches this size.
  static constexpr std::size_t kGatherLimit = 32 * 1024;

  LineTraffic(bool telnet, bool utf8);

  // Bytes read from the wire.
  void TakeWire(std::span<const std::uint8_t> wire);
  // The door's bytes, gathered as they go on the wire.
  void Transmit(std::span<const std::uint8_t> bytes);
  // The gathered bytes have reached the size that is sent at once.
  bool Full() const { return gathered_.size() >= kGatherLimit; }

  bool HasInput() const { return !input_.empty(); }
  std::size_t InputSize() const { return input_.size(); }
  std::optional<std::uint8_t> TakeInput();
  void ClearInput() { input_.clear(); }

  // What waits to be sent; the line clears it once sent (or given up).
  std::span<const std::uint8_t> gathered() const {
    return {reinterpret_cast<const std::uint8_t*>(gathered_.data()), gathered_.size()};
  }
  void ClearGathered() { gathered_.clear(); }

 private:
  void Gather(std::span<const std::uint8_t> wire);

  std::unique_ptr<TelnetCodec> telnet_;
  std::unique_ptr<Utf8Codec> utf8_;
  std::deque<std::uint8_t> input_;
  // A string, which the telnet codec encodes into directly.
  std::string gathered_;
};

}  // namespace vel::platform::comm
