#pragma once
// The caller in a scenario: an in-memory line. The script says what the
// caller sends and when, and when the carrier goes; everything the door does
// to the line (bytes sent, DTR, flush, purge, release) is recorded.

#include <cstdint>
#include <deque>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CommPort.h"
#include "platform/testing/ScriptTimeline.h"

namespace vel::platform::testing {

class TestCommPort final : public CommPort, public ScriptSource {
 public:
  explicit TestCommPort(ScriptTimeline& timeline) : timeline_(timeline) {}

  // ---- the caller's script
  TestCommPort& Send(std::string_view bytes);
  TestCommPort& Send(std::span<const std::uint8_t> bytes);
  TestCommPort& Pause(std::int64_t ms);
  // The carrier goes at the cursor; what the caller was to send after that never arrives.
  TestCommPort& DropCarrier();
  void DropCarrierNow();
  // A modem hangs up when DTR falls; on by default.
  void set_dtr_drops_carrier(bool on) { dtr_drops_carrier_ = on; }

  // ---- what the door did
  // Every byte transmitted, also after the carrier went.
  const std::string& transmitted() const { return transmitted_; }
  void ClearTransmitted() { transmitted_.clear(); }
  bool dtr() const { return dtr_; }
  const std::vector<bool>& dtr_changes() const { return dtr_changes_; }
  int flush_count() const { return flush_count_; }
  // The limit of every drain the door asked for; the in-memory caller takes
  // everything at once, so a drain costs no time.
  const std::vector<std::int64_t>& drain_limits_ms() const { return drain_limits_ms_; }
  int purge_count() const { return purge_count_; }
  int release_count() const { return release_count_; }
  // Bytes the caller sent that the door has not read (due or not).
  std::size_t pending() const { return incoming_.size(); }
  // The line stands for a host descriptor with this number, which the door
  // may lend to a child program (none by default).
  void set_descriptor(int fd) { descriptor_ = fd; }
  int lent_count() const { return lent_count_; }
  int returned_count() const { return returned_count_; }

  // ---- CommPort
  void Transmit(std::span<const std::uint8_t> bytes) override;
  bool DataReady() override { return InputWaiting(); }
  std::optional<std::uint8_t> Receive() override;
  bool Carrier() override;
  void SetDtr(bool on) override;
  void FlushOutput() override { ++flush_count_; }
  void Drain(std::int64_t max_ms) override { drain_limits_ms_.push_back(max_ms); }
  void PurgeInput() override;
  void Release() override { ++release_count_; }
  std::optional<ChildLine> LendToChild() override;
  void ReturnFromChild() override { ++returned_count_; }
  std::vector<int> Descriptors() const override;

  // ---- ScriptSource
  bool InputWaiting() const override;
  std::optional<std::int64_t> NextEventAfter(std::int64_t now_ms) const override;
  std::uint64_t consumed() const override { return bytes_read_; }

 private:
  struct Incoming {
    std::int64_t due_ms = 0;
    std::uint8_t byte = 0;
  };
  bool Arrives(const Incoming& in) const;

  ScriptTimeline& timeline_;
  std::deque<Incoming> incoming_;
  std::optional<std::int64_t> carrier_drop_ms_;
  std::string transmitted_;
  std::vector<bool> dtr_changes_;
  bool dtr_ = true;
  bool dtr_drops_carrier_ = true;
  int flush_count_ = 0;
  std::vector<std::int64_t> drain_limits_ms_;
  int purge_count_ = 0;
  int release_count_ = 0;
  int descriptor_ = -1;
  int lent_count_ = 0;
  int returned_count_ = 0;
  std::uint64_t bytes_read_ = 0;
};

// Opens the test caller's line for the door, or refuses as a missing FOSSIL
// driver does. The door owns what Open returns; the line itself (and what it
// recorded) stays with the test.
class TestConnections final : public Connections {
 public:
  explicit TestConnections(TestCommPort& port) : port_(port) {}

  std::unique_ptr<CommPort> Open(const ConnectionRequest& request, const Termination& termination) override;

  void set_open_fails(bool fails) { open_fails_ = fails; }
  // The handle stands for an open socket of the door's (none by default).
  void set_socket_handle(int handle) { socket_handle_ = handle; }
  bool HandleIsSocket(int handle) const override { return handle >= 0 && handle == socket_handle_; }
  const std::vector<ConnectionRequest>& requests() const { return requests_; }
  // The door still holds an opened line.
  bool line_held() const { return *handles_alive_ > 0; }

 private:
  TestCommPort& port_;
  bool open_fails_ = false;
  int socket_handle_ = -1;
  std::vector<ConnectionRequest> requests_;
  std::shared_ptr<int> handles_alive_ = std::make_shared<int>(0);
};

}  // namespace vel::platform::testing
