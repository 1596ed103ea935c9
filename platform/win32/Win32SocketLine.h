#pragma once
// The caller's line on Windows as the socket a BBS hands a DOOR32.SYS door:
// Winsock, the socket's events on an event object (WSAEventSelect) that the
// door's one wait watches. The bytes are LineTraffic's as on POSIX: telnet,
// UTF-8, output gathered and sent when 32 KB have piled up or the door
// blocks; at most 4 KB read a call, once per readiness the wait reports.
// Sending waits only while the caller takes something (the stall limit);
// end of input, a reset, a hang-up by the door and the termination all read
// as a lost carrier. The socket is the BBS's: it goes back blocking, without
// events and with Nagle's algorithm as found, and is left open.

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "platform/CommPort.h"
#include "platform/Termination.h"
#include "platform/comm/LineTraffic.h"

namespace vel::platform::win32 {

// Winsock is started for as long as one of these lives.
class WinsockUse {
 public:
  WinsockUse();
  ~WinsockUse();
  WinsockUse(const WinsockUse&) = delete;
  WinsockUse& operator=(const WinsockUse&) = delete;
  bool ready() const { return ready_; }

 private:
  bool ready_ = false;
};

// The handle names a socket of this process (Winsock started).
bool IsSocketHandle(std::uintptr_t handle);

class SocketLine final : public CommPort {
 public:
  static constexpr std::size_t kReadPerCall = 4096;

  SocketLine(std::uintptr_t socket, bool telnet, bool utf8, const Termination& termination,
             std::int64_t stall_limit_ms = 10'000);
  ~SocketLine() override;
  SocketLine(const SocketLine&) = delete;
  SocketLine& operator=(const SocketLine&) = delete;

  void Transmit(std::span<const std::uint8_t> bytes) override;
  bool DataReady() override;
  std::optional<std::uint8_t> Receive() override;
  bool Carrier() override;
  void SetDtr(bool on) override;
  // Winsock does not show what its send buffer still holds: both send what
  // was gathered and return.
  void FlushOutput() override;
  void Drain(std::int64_t max_ms) override;
  void PurgeInput() override;
  void Release() override;
  int WaitHandle() const override;
  std::optional<ChildLine> LendToChild() override;
  void ReturnFromChild() override;
  std::vector<int> Descriptors() const override;
  bool OnReadable() override;
  void OnQuiet() override;
  void BeforeBlocking() override { SendGathered(); }
  void BeforeUnwatchedBlock() override;

 private:
  void TakeEvents();
  void Pump();
  void SendGathered();
  void SendWire(std::span<const std::uint8_t> wire);
  bool Gone() const { return ended_ || stalled_ || hung_up_ || released_; }
  void Select();
  void Deselect();

  WinsockUse winsock_;
  std::uintptr_t socket_;
  const Termination& termination_;
  std::int64_t stall_limit_ms_;
  void* event_;
  comm::LineTraffic traffic_;
  bool nagle_was_on_ = false;
  bool selected_ = false;
  bool peer_closed_ = false;  // the caller's side closed: read on to the end
  bool ended_ = false;
  bool stalled_ = false;
  bool hung_up_ = false;
  bool released_ = false;
  bool lent_ = false;
  bool watched_ = false;
  bool unread_ = true;
};

}  // namespace vel::platform::win32
