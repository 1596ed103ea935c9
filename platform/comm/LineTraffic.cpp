/*
 * Converts traffic both ways through two optional codecs. Incoming bytes pass the telnet codec
 * first and the UTF-8 codec second; outgoing bytes take the steps in reverse. Telnet replies join
 * the outgoing buffer, so a line that has only received may still have something to send.
 */
#include "platform/comm/LineTraffic.h"

#include <string>
#include <utility>

namespace vel::platform::comm {
namespace {

std::span<const std::uint8_t> BytesOf(const std::string& text) {
  return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
}

}  // namespace

LineTraffic::LineTraffic(bool telnet, bool utf8) {
  if (telnet) telnet_ = std::make_unique<TelnetCodec>();
  if (utf8) utf8_ = std::make_unique<Utf8Codec>();
}

void LineTraffic::TakeWire(std::span<const std::uint8_t> wire) {
  std::string data;
  if (telnet_) {
    std::string reply;
    telnet_->Decode(wire, data, reply);
    // The reply is already in wire form, so it skips Transmit, whose telnet step would encode it
    // again.
    if (!reply.empty()) Gather(BytesOf(reply));
  } else {
    data.assign(reinterpret_cast<const char*>(wire.data()), wire.size());
  }
  if (utf8_) {
    std::string cp437;
    utf8_->Decode(BytesOf(data), cp437);
    data = std::move(cp437);
  }
  for (char c : data) {
    // When the queue is full the rest of this batch is lost; older unread bytes stay.
    if (input_.size() >= kInputLimit) break;
    input_.push_back(static_cast<std::uint8_t>(c));
  }
}

void LineTraffic::Transmit(std::span<const std::uint8_t> bytes) {
  std::string converted;
  if (utf8_) {
    utf8_->Encode(bytes, converted);
    // The span now points into converted, which must therefore outlive the encoding below.
    bytes = BytesOf(converted);
  }
  if (telnet_) {
    telnet_->Encode(bytes, gathered_);
  } else {
    Gather(bytes);
  }
}

std::optional<std::uint8_t> LineTraffic::TakeInput() {
  if (input_.empty()) return std::nullopt;
  const std::uint8_t b = input_.front();
  input_.pop_front();
  return b;
}

void LineTraffic::Gather(std::span<const std::uint8_t> wire) {
  gathered_.append(reinterpret_cast<const char*>(wire.data()), wire.size());
}

}  // namespace vel::platform::comm
