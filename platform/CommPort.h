#pragma once
// The caller's line, with the operations the door asks of a FOSSIL driver:
// transmit, receive, status (data ready, carrier), DTR, flush, purge, release.
// Backends: none (local), serial device, socket handed over by the BBS (telnet
// or raw), standard input/output; tests use an in-memory peer.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/Process.h"
#include "platform/Termination.h"
#include "platform/Waiter.h"

namespace vel::platform {

// The waiter watches the line while the door waits for a key; a line that
// gathers its output sends it in BeforeBlocking at the latest.
class CommPort : public WaitSource {
 public:
  // Sends bytes, or gathers them to send with what follows: they leave when
  // the gathered bytes fill a buffer, when the door blocks (BeforeBlocking),
  // and at FlushOutput, Release and the end of the line, in the order
  // written. Never blocks longer than a bounded time (a stuck peer counts as
  // a lost carrier).
  virtual void Transmit(std::span<const std::uint8_t> bytes) = 0;
  // A received byte waits.
  virtual bool DataReady() = 0;
  // Next received byte, or nothing when none waits (never blocks).
  virtual std::optional<std::uint8_t> Receive() = 0;
  virtual bool Carrier() = 0;
  virtual void SetDtr(bool on) = 0;
  // Waits (bounded) until everything transmitted has left.
  virtual void FlushOutput() = 0;
  // Waits until the caller's side has taken everything sent (a socket's send
  // queue is empty, a pipe's reader has read it), at most max_ms. A serial
  // line cannot see what its modem still holds and waits the whole max_ms.
  virtual void Drain(std::int64_t max_ms) = 0;
  virtual void PurgeInput() = 0;
  // FOSSIL deinitialise: the line is left to the BBS.
  virtual void Release() = 0;
  // A descriptor that becomes readable when input or a hang-up arrives, or -1.
  int WaitHandle() const override { return -1; }
  // Lends the line to a child program that talks to the caller itself: what
  // was transmitted is sent, the descriptors go back to the modes they were
  // found in, and the door's own handling of the line (telnet included)
  // stays out of the way until ReturnFromChild. Nothing for a line without
  // descriptors of its own.
  virtual std::optional<ChildLine> LendToChild() { return std::nullopt; }
  virtual void ReturnFromChild() {}
  // The descriptors the line holds; a program of the SysOp's is started
  // without them.
  virtual std::vector<int> Descriptors() const { return {}; }
};

// How the door reaches its caller, decided from the command line, DOOR32.SYS
// and the environment before the port is opened.
struct ConnectionRequest {
  enum class Kind { kAuto, kLocal, kSerial, kSocket, kStdio };
  Kind kind = Kind::kAuto;
  int port = 1;            // COM port as the BBS counts it
  std::int32_t speed = 0;  // 0 = local session
  int socket_handle = -1;  // inherited descriptor for kSocket
  bool telnet = true;      // socket speaks telnet (IAC) rather than raw bytes
  bool utf8 = false;       // caller's terminal speaks UTF-8 instead of CP437
};

class Connections {
 public:
  virtual ~Connections() = default;
  // nullptr when the line cannot be opened (the FOSSIL driver did not answer).
  // The line's own waits end when termination (the host's) is requested.
  virtual std::unique_ptr<CommPort> Open(const ConnectionRequest& request,
                                         const Termination& termination) = 0;
  // The handle names an open socket of this process (a caller's line that
  // the BBS left open, whatever its drop file says).
  virtual bool HandleIsSocket(int /*handle*/) const { return false; }
};

}  // namespace vel::platform
