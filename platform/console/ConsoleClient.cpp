#include "platform/console/ConsoleClient.h"

#include <poll.h>
#include <sys/socket.h>
#include <time.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/console/ConsoleSocket.h"
#include "platform/SystemCalls.h"

namespace vel::platform::console {
namespace {

std::int64_t NowMs() {
  timespec ts{};
  clock_gettime(CLOCK_MONOTONIC, &ts);
  return static_cast<std::int64_t>(ts.tv_sec) * 1000 + ts.tv_nsec / 1'000'000;
}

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

bool ConsoleClient::Poll() { return ReceiveFrames(fd_, reader_, SIZE_MAX); }

std::optional<Frame> ConsoleClient::WaitFrame(int timeout_ms) {
  const std::int64_t end_ms = NowMs() + timeout_ms;
  for (;;) {
    if (auto frame = reader_.Next()) return frame;
    const std::int64_t left_ms = end_ms - NowMs();
    if (left_ms <= 0) return std::nullopt;
    pollfd pfd{fd_, POLLIN, 0};
    const int ready = PollReady(&pfd, 1, static_cast<int>(left_ms));
    if (ready < 0) return std::nullopt;
    if (ready > 0 && !Poll()) return reader_.Next();
  }
}

bool ConsoleClient::Send(FrameType type, std::span<const std::uint8_t> payload) {
  std::vector<std::uint8_t> bytes;
  AppendFrame(bytes, type, payload);
  std::size_t sent = 0;
  while (sent < bytes.size()) {
    const auto n = UnlessWouldBlock([&] { return send(fd_, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL); });
    if (!n) {
      // Keys are small and the door reads them at its next wait; a full
      // socket means the door is busy, not gone.
      pollfd pfd{fd_, POLLOUT, 0};
      if (poll(&pfd, 1, 1000) <= 0) return false;
      continue;
    }
    if (*n <= 0) return false;
    sent += static_cast<std::size_t>(*n);
  }
  return true;
}

}  // namespace vel::platform::console
