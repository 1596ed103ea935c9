#include "sysop_console/ConsoleClient.h"

#include <cstdint>
#include <string>
#include <vector>

#include "platform/RealClock.h"
#include "platform/console_socket/ConsoleSocket.h"

namespace vel::sysop_console {
namespace {

using namespace platform::console_socket;

}  // namespace

std::unique_ptr<ConsoleClient> ConsoleClient::Connect(const std::string& path, std::string* refusal) {
  const auto fd = ConnectTo(path);
  if (!fd) return nullptr;
  if (!PeerIsTrusted(*fd)) {
    if (refusal != nullptr) {
      const auto uid = PeerUid(*fd);
      *refusal = "Refusing " + path + ": the socket is held by " +
                 (uid ? "uid " + std::to_string(*uid) : std::string("an unknown user")) + ", not by " +
                 TrustedUsers();
    }
    CloseDescriptor(*fd);
    return nullptr;
  }
  SetNonBlocking(*fd);
  return std::unique_ptr<ConsoleClient>(new ConsoleClient(*fd));
}

ConsoleClient::~ConsoleClient() { CloseDescriptor(fd_); }

bool ConsoleClient::Poll() {
  std::vector<std::uint8_t> bytes;
  const bool there = ReceiveNow(fd_, bytes, SIZE_MAX);
  return reader_.Feed(bytes) && there;
}

std::optional<Frame> ConsoleClient::WaitFrame(int timeout_ms) {
  const platform::RealClock clock;
  const std::int64_t end_ms = clock.MonotonicMs() + timeout_ms;
  for (;;) {
    if (auto frame = reader_.Next()) return frame;
    const std::int64_t left_ms = end_ms - clock.MonotonicMs();
    if (left_ms <= 0) return std::nullopt;
    const Watched door{fd_, true, false};
    if (WaitOn(std::span(&door, 1), static_cast<int>(left_ms)).front().in && !Poll()) return reader_.Next();
  }
}

bool ConsoleClient::Send(FrameType type, std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> bytes;
  AppendFrame(bytes, type, payload);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const auto n = SendNow(fd_, std::span(bytes).subspan(sent));
    if (!n) return false;
    sent += *n;
    if (sent == bytes.size()) break;
    // Keys are small and the door reads them at its next wait; a full
    // socket means the door is busy, not gone.
    const Watched door{fd_, false, true};
    if (!WaitOn(std::span(&door, 1), 1000).front().out) return false;
  }
  return true;
}

}  // namespace vel::sysop_console
