/*
 * Plays the caller's side of a line in memory. Sent bytes queue up with due times from the time
 * line, and the door takes them through Receive() once the virtual clock gets there. One optional
 * drop time decides both when Carrier() turns false and which bytes are lost. The door works
 * through a LineHandle that forwards to the test's port, so destroying the handle leaves the
 * recorded data intact.
 */
#include "platform/testing/TestCommPort.h"

#include <algorithm>

namespace vel::platform::testing {

TestCommPort& TestCommPort::Send(std::string_view bytes) {
  for (char c : bytes) incoming_.push_back(Incoming{timeline_.Schedule(), static_cast<std::uint8_t>(c)});
  return *this;
}

TestCommPort& TestCommPort::Send(std::span<const std::uint8_t> bytes) {
  for (std::uint8_t b : bytes) incoming_.push_back(Incoming{timeline_.Schedule(), b});
  return *this;
}

TestCommPort& TestCommPort::Pause(std::int64_t ms) {
  timeline_.Pause(ms);
  return *this;
}

TestCommPort& TestCommPort::DropCarrier() {
  std::int64_t at = timeline_.Schedule();
  // Only an earlier time replaces a drop already set: 800 then 500 gives 500, while 500 then 800
  // stays 500.
  if (!carrier_drop_ms_ || at < *carrier_drop_ms_) carrier_drop_ms_ = at;
  return *this;
}

void TestCommPort::DropCarrierNow() {
  std::int64_t now = timeline_.clock().MonotonicMs();
  if (!carrier_drop_ms_ || now < *carrier_drop_ms_) carrier_drop_ms_ = now;
}

bool TestCommPort::Arrives(const Incoming& in) const {
  // A byte due in the same millisecond as the drop is lost: with the drop at 500, one due at 499
  // arrives and one due at 500 doesn't.
  return !carrier_drop_ms_ || in.due_ms < *carrier_drop_ms_;
}

bool TestCommPort::InputWaiting() const {
  std::int64_t now = timeline_.clock().MonotonicMs();
  return std::any_of(incoming_.begin(), incoming_.end(),
                     [&](const Incoming& in) { return in.due_ms <= now && Arrives(in); });
}

std::optional<std::uint8_t> TestCommPort::Receive() {
  std::int64_t now = timeline_.clock().MonotonicMs();
  while (!incoming_.empty() && incoming_.front().due_ms <= now) {
    Incoming in = incoming_.front();
    incoming_.pop_front();
    // Lost bytes leave the queue without being counted as read.
    if (!Arrives(in)) continue;
    ++bytes_read_;
    return in.byte;
  }
  return std::nullopt;
}

void TestCommPort::PurgeInput() {
  ++purge_count_;
  std::int64_t now = timeline_.clock().MonotonicMs();
  // Only bytes already due are purged; later ones stay queued. The purged ones count as consumed,
  // so the waiter sees that input was taken.
  while (!incoming_.empty() && incoming_.front().due_ms <= now) {
    incoming_.pop_front();
    ++bytes_read_;
  }
}

std::optional<std::int64_t> TestCommPort::NextEventAfter(std::int64_t now_ms) const {
  std::optional<std::int64_t> next;
  for (const Incoming& in : incoming_) {
    if (in.due_ms > now_ms && Arrives(in)) {
      next = in.due_ms;
      break;
    }
  }
  // The drop is an event of its own: with a byte at 600 and the drop at 700, the answer is 600
  // when asked from 500 and 700 when asked from 600.
  if (carrier_drop_ms_ && *carrier_drop_ms_ > now_ms && (!next || *carrier_drop_ms_ < *next)) {
    next = carrier_drop_ms_;
  }
  return next;
}

bool TestCommPort::Carrier() {
  return !carrier_drop_ms_ || timeline_.clock().MonotonicMs() < *carrier_drop_ms_;
}

void TestCommPort::Transmit(std::span<const std::uint8_t> bytes) {
  transmitted_.append(reinterpret_cast<const char*>(bytes.data()), bytes.size());
}

void TestCommPort::SetDtr(bool on) {
  dtr_ = on;
  dtr_changes_.push_back(on);
  if (!on && dtr_drops_carrier_) DropCarrierNow();
}

std::optional<ChildLine> TestCommPort::LendToChild() {
  if (descriptor_ < 0) return std::nullopt;
  ++lent_count_;
  return ChildLine{descriptor_, descriptor_};
}

std::vector<int> TestCommPort::Descriptors() const {
  if (descriptor_ < 0) return {};
  return {descriptor_};
}

namespace {

// What the door holds: every call goes to the test's line.
class LineHandle final : public CommPort {
 public:
  // The count is shared, so a handle destroyed after its TestConnections still has a counter to
  // lower. The port is held by reference and must outlive the handle.
  LineHandle(TestCommPort& port, std::shared_ptr<int> alive) : port_(port), alive_(std::move(alive)) {
    ++*alive_;
  }
  ~LineHandle() override { --*alive_; }
  LineHandle(const LineHandle&) = delete;
  LineHandle& operator=(const LineHandle&) = delete;

  void Transmit(std::span<const std::uint8_t> bytes) override { port_.Transmit(bytes); }
  bool DataReady() override { return port_.DataReady(); }
  std::optional<std::uint8_t> Receive() override { return port_.Receive(); }
  bool Carrier() override { return port_.Carrier(); }
  void SetDtr(bool on) override { port_.SetDtr(on); }
  void FlushOutput() override { port_.FlushOutput(); }
  void Drain(std::int64_t max_ms) override { port_.Drain(max_ms); }
  void PurgeInput() override { port_.PurgeInput(); }
  void Release() override { port_.Release(); }
  std::optional<ChildLine> LendToChild() override { return port_.LendToChild(); }
  void ReturnFromChild() override { port_.ReturnFromChild(); }
  std::vector<int> Descriptors() const override { return port_.Descriptors(); }

 private:
  TestCommPort& port_;
  std::shared_ptr<int> alive_;
};

}  // namespace

std::unique_ptr<CommPort> TestConnections::Open(const ConnectionRequest& request, const Termination&) {
  // Recorded before the refusal, so requests() also lists opens that failed.
  requests_.push_back(request);
  if (open_fails_) return nullptr;
  return std::make_unique<LineHandle>(port_, handles_alive_);
}

}  // namespace vel::platform::testing
