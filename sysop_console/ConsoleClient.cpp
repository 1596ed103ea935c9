/*
 * Connects to a door's console socket and exchanges frames with it over one link. Poll moves
 * received bytes into the frame reader, and WaitFrame polls until the reader holds a whole frame.
 * Send writes one encoded frame straight to the link.
 */
#include "sysop_console/ConsoleClient.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/RealClock.h"

namespace vel::sysop_console {

std::unique_ptr<ConsoleClient> ConsoleClient::Connect(const std::string& path,
                                                      const platform::Termination& termination,
                                                      std::string* refusal) {
  platform::console_socket::DoorConnection door = platform::console_socket::ConnectToDoor(path, termination);
  if (door.link == nullptr) {
    if (refusal != nullptr) *refusal = door.refusal;
    return nullptr;
  }
  return std::unique_ptr<ConsoleClient>(new ConsoleClient(std::move(door.link)));
}

ConsoleClient::~ConsoleClient() = default;

bool ConsoleClient::Poll() {
  std::vector<std::uint8_t> bytes;
  const bool there = link_->ReceiveNow(bytes, SIZE_MAX);
  // Feed runs first, so bytes that arrive together with the close still reach the reader.
  return reader_.Feed(bytes) && there;
}

std::optional<Frame> ConsoleClient::WaitFrame(int timeout_ms) {
  const platform::RealClock clock;
  const std::int64_t end_ms = clock.MonotonicMs() + timeout_ms;
  for (;;) {
    // Looked at before the clock, so a frame already buffered is returned even with a timeout of
    // 0.
    if (auto frame = reader_.Next()) return frame;
    const std::int64_t left_ms = end_ms - clock.MonotonicMs();
    if (left_ms <= 0) return std::nullopt;
    // After a failed Poll the wait ends, but the last bytes may have completed a frame.
    if (link_->WaitToReceive(static_cast<int>(left_ms)) && !Poll()) return reader_.Next();
  }
}

bool ConsoleClient::Send(FrameType type, std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> bytes;
  AppendFrame(bytes, type, payload);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    // The link may take only part: if 4 of 10 bytes go, the next round offers the other 6.
    const auto n = link_->SendNow(std::span(bytes).subspan(sent));
    if (!n) return false;
    sent += *n;
    if (sent == bytes.size()) break;
    // Keys are small and the door reads them at its next wait; a full
    // socket means the door is busy, not gone.
    if (!link_->WaitToSend(1000)) return false;
  }
  return true;
}

}  // namespace vel::sysop_console
