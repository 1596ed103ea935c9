#pragma once
// The caller's line on Windows as a COM port (DOOR32.SYS comm type 1, or
// DOOR.SYS and DORINFO1.DEF doors on a modem): \\.\COMn opened overlapped,
// raw 8N1 at the caller's speed with RTS/CTS and DTR, the carrier from the
// modem status (DCD; a port that shows no modem lines keeps the call). The door's one wait watches a pending
// WaitCommEvent for a received character or a change of DCD. The bytes are LineTraffic's as on every line; a
// write the modem takes nothing of for the stall limit counts as a lost carrier. The port's settings go back
// as found.

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "platform/CommPort.h"
#include "platform/Termination.h"
#include "platform/comm/LineTraffic.h"

namespace vel::platform::win32 {

class SerialLine final : public CommPort {
 public:
  // Null when the port cannot be opened (missing, held by another program)
  // or is no serial port.
  static std::unique_ptr<SerialLine> Open(const std::string& device, std::int32_t speed, bool utf8,
                                          const Termination& termination,
                                          std::int64_t stall_limit_ms = 10'000);
  ~SerialLine() override;
  SerialLine(const SerialLine&) = delete;
  SerialLine& operator=(const SerialLine&) = delete;

  void Transmit(std::span<const std::uint8_t> bytes) override;
  bool DataReady() override;
  std::optional<std::uint8_t> Receive() override;
  bool Carrier() override;
  void SetDtr(bool on) override;
  void FlushOutput() override;
  // The modem's own buffer is out of sight: the whole time, unless the door
  // is told to end.
  void Drain(std::int64_t max_ms) override;
  void PurgeInput() override;
  void Release() override;
  int WaitHandle() const override;
  bool OnReadable() override;
  void BeforeBlocking() override { SendGathered(); }
  std::vector<int> Descriptors() const override;

 private:
  struct Port;
  SerialLine(std::unique_ptr<Port> port, bool utf8, const Termination& termination,
             std::int64_t stall_limit_ms);
  void Pump();
  void Arm();
  void SendGathered();
  bool Gone() const { return ended_ || stalled_ || released_; }

  std::unique_ptr<Port> port_;
  const Termination& termination_;
  std::int64_t stall_limit_ms_;
  comm::LineTraffic traffic_;
  bool ended_ = false;
  bool stalled_ = false;
  bool released_ = false;
};

}  // namespace vel::platform::win32
