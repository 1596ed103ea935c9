#pragma once
// A caller's line over host descriptors: a socket handed over by the BBS,
// standard input/output, or a serial device. Reading never blocks and takes a
// bounded amount per call, so a flood cannot hold the door in one read.
// Once a wait watches the line, the descriptor is read once per readiness the
// wait reports (again at once only after a read that filled its buffer) and
// every look in between (data ready, carrier) is served from what was read;
// a sleep or a child program, which watch nothing, make the next look read.
// Output is gathered and sent when the buffer fills or the door blocks, so a
// screen leaves in few large writes while an echo still leaves at once.
// Sending waits only while the peer makes progress, and a peer that takes
// nothing for the stall limit counts as gone. End of input, a reset or
// hung-up line, a hang-up by the door and a termination request (the host's
// Termination, passed in) all read as a lost carrier.
//
// Descriptors shared with the BBS are given back as they were found: file
// status flags, terminal modes and the socket's Nagle setting are restored on
// Release and destruction.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/CommPort.h"
#include "platform/Termination.h"
#include "platform/comm/LineTraffic.h"

struct pollfd;

namespace vel::platform::comm {

enum class LineKind { kSocket, kStdio, kSerial };

struct LineOptions {
  LineKind kind = LineKind::kSocket;
  int in_fd = -1;
  int out_fd = -1;  // may equal in_fd
  bool owns_fds = false;
  bool telnet = false;
  bool utf8 = false;
  bool stdin_raw = true;   // standard input on a terminal goes to raw mode
  std::int32_t speed = 0;  // serial line speed in bits per second
  // A peer that takes no output for this long counts as gone.
  std::int64_t stall_limit_ms = 10'000;
};

class StreamLine final : public CommPort {
 public:
  static constexpr std::int64_t kFlushLimitMs = 5'000;
  // More unread input than this is dropped, as a full receive buffer would.
  static constexpr std::size_t kInputLimit = LineTraffic::kInputLimit;
  // What one DataReady, Receive, Carrier or readiness reads from the descriptor at most.
  static constexpr std::size_t kReadPerCall = 4096;
  // Gathered output is sent once it reaches this size.
  static constexpr std::size_t kGatherLimit = LineTraffic::kGatherLimit;

  // Takes over the descriptors as the options say; throws nothing. The
  // line's waits end when termination is requested.
  StreamLine(const LineOptions& options, const Termination& termination);
  ~StreamLine() override;
  StreamLine(const StreamLine&) = delete;
  StreamLine& operator=(const StreamLine&) = delete;

  void Transmit(std::span<const std::uint8_t> bytes) override;
  bool DataReady() override;
  std::optional<std::uint8_t> Receive() override;
  bool Carrier() override;
  void SetDtr(bool on) override;
  void FlushOutput() override;
  void Drain(std::int64_t max_ms) override;
  void PurgeInput() override;
  void Release() override;
  int WaitHandle() const override { return options_.in_fd; }
  std::optional<ChildLine> LendToChild() override;
  void ReturnFromChild() override;
  std::vector<int> Descriptors() const override;
  // A wait saw the descriptor readable: one read takes what came. False
  // when that brought the door nothing (telnet negotiation alone, or input
  // beyond the limit), so the wait goes on.
  bool OnReadable() override;
  void BeforeBlocking() override { SendGathered(); }
  void OnQuiet() override;
  void BeforeUnwatchedBlock() override;

 private:
  class SavedModes;

  void Pump();
  void SendGathered();
  void SendWire(std::span<const std::uint8_t> wire);
  bool Gone() const;
  std::size_t OutputQueued() const;
  // Waits until nothing is queued any more, the line goes, or limit_ms pass.
  void WaitQueueEmpty(std::int64_t limit_ms);
  pollfd HangUpWatch() const;
  void NoteHangUp(const pollfd& watch);
  void RestoreModes();
  void TakeModes();
  void SetSerialMode();

  LineOptions options_;
  const Termination& termination_;
  bool in_is_socket_ = false;
  bool out_is_socket_ = false;
  std::unique_ptr<SavedModes> saved_;
  LineTraffic traffic_;
  bool ended_ = false;    // end of input, reset, or a hung-up device
  bool stalled_ = false;  // the peer stopped taking output
  bool hung_up_ = false;  // the door dropped DTR
  bool released_ = false;
  bool lent_ = false;     // a child program has the descriptors
  bool watched_ = false;  // a wait tells the line when the descriptor is readable
  bool unread_ = true;    // the descriptor may hold what no read has taken yet
};

// No line at all: the local session's port.
class LocalLine final : public CommPort {
 public:
  void Transmit(std::span<const std::uint8_t>) override {}
  bool DataReady() override { return false; }
  std::optional<std::uint8_t> Receive() override { return std::nullopt; }
  bool Carrier() override { return true; }
  void SetDtr(bool) override {}
  void FlushOutput() override {}
  void Drain(std::int64_t) override {}
  void PurgeInput() override {}
  void Release() override {}
};

}  // namespace vel::platform::comm
