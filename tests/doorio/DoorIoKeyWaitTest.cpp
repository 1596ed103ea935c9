// Key events that say who pressed what, and key waits that end at a deadline.

#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "doorio/DoorIoFixture.h"

namespace vel::doorio::testing {
namespace {

using platform::KeyEvent;
using platform::KeySide;

std::string Describe(const std::optional<KeyEvent>& key) {
  if (!key) return "nothing";
  return std::string(key->side == KeySide::kLocal ? "local " : "remote ") +
         (key->extended ? "extended " : "") + std::to_string(key->code);
}

std::string Describe(const DoorEvent& event) {
  switch (event.kind) {
    case DoorEvent::Kind::kKey:
      return Describe(std::optional<KeyEvent>(event.key));
    case DoorEvent::Kind::kDeadline:
      return "deadline";
    case DoorEvent::Kind::kEnd:
      return "end";
  }
  return "?";
}

// The one wait: what it gives, in which order, and when.
TEST_F(DoorIoTest, TheWaitGivesKeysDeadlinesAndTheEndInOrder) {
  struct Step {
    std::int64_t deadline_in_ms;  // from the step's start
    std::string event;
    std::int64_t after_ms;  // since the step's start
  };
  struct Case {
    const char* name;
    Listen what;
    bool open;
    std::string local_keys;
    std::string caller_bytes;
    std::vector<Step> steps;
    std::string left;
  };
  const Case cases[] = {
      {"the SysOp's key before the caller's, then the deadline",
       Listen::kBothSides,
       true,
       "s",
       "c",
       {{500, "local 115", 0}, {500, "remote 99", 0}, {500, "deadline", 500}},
       "deadline"},
      {"the SysOp's keys alone leave the caller's bytes and end on time",
       Listen::kSysopOnly,
       true,
       "",
       "cc",
       {{300, "deadline", 300}, {300, "deadline", 300}},
       "remote 99"},
      {"the SysOp's keys alone still take his key",
       Listen::kSysopOnly,
       true,
       "s",
       "c",
       {{300, "local 115", 0}, {300, "deadline", 300}},
       "remote 99"},
      {"a layer not open ends every wait", Listen::kBothSides, false, "s", "", {{300, "end", 0}}, "end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::TestHost host;
    DoorIo door(host.host(), ending);
    if (c.open) {
      ASSERT_TRUE(door.Open(1, 38400, 60));
    }
    host.keyboard().Type(c.local_keys);
    host.caller().Send(c.caller_bytes);
    for (const Step& step : c.steps) {
      const std::int64_t start = host.clock().MonotonicMs();
      EXPECT_EQ(Describe(door.Next(c.what, start + step.deadline_in_ms)), step.event);
      EXPECT_EQ(host.clock().MonotonicMs() - start, step.after_ms) << step.event;
    }
    // What the waits did not take is still there for the next.
    EXPECT_EQ(Describe(door.Next(Listen::kBothSides, host.clock().MonotonicMs())), c.left);
  }
}

TEST_F(DoorIoTest, KeyEventsSayWhichSidePressedWhat) {
  OpenRemote();
  // Due together: the SysOp's keys come first, the caller's after them.
  t.keyboard().Extended(platform::scan::kF1).Type(";");
  t.caller().Send(std::string_view(";\0x", 3));
  t.Pause(100);
  t.keyboard().Alt('h');
  const KeyEvent expected[] = {
      {KeySide::kLocal, true, platform::scan::kF1},
      {KeySide::kLocal, false, ';'},
      {KeySide::kRemote, false, ';'},
      // The caller's NUL is no key.
      {KeySide::kRemote, false, 'x'},
      {KeySide::kLocal, true, platform::scan::AltLetter('H')},
  };
  for (const KeyEvent& key : expected) {
    SCOPED_TRACE(Describe(key));
    EXPECT_EQ(Describe(NextKey()), Describe(key));
  }
}

TEST_F(DoorIoTest, ADeadlineWaitEndsOnTimeOrAtTheFirstKey) {
  struct Case {
    const char* name;
    std::int64_t key_after_ms;  // -1: nothing typed
    bool from_caller;
    std::int64_t deadline_in_ms;
    std::optional<KeyEvent> key;
    std::int64_t returned_after_ms;
  };
  const Case cases[] = {
      {"nothing typed", -1, false, 1500, std::nullopt, 1500},
      {"a local key before the deadline", 300, false, 1500, KeyEvent{KeySide::kLocal, false, 'k'}, 300},
      {"a caller's key before the deadline", 700, true, 1500, KeyEvent{KeySide::kRemote, false, 'k'}, 700},
      {"a key waiting already", 0, true, 1500, KeyEvent{KeySide::kRemote, false, 'k'}, 0},
      {"a key at the deadline itself", 1500, false, 1500, KeyEvent{KeySide::kLocal, false, 'k'}, 1500},
      {"a key after the deadline", 1600, false, 1500, std::nullopt, 1500},
      {"a deadline already passed", -1, false, -10, std::nullopt, 0},
      {"a deadline passed with a key waiting", 0, false, -10, KeyEvent{KeySide::kLocal, false, 'k'}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    platform::testing::TestHost host;
    DoorIo door(host.host(), ending);
    ASSERT_TRUE(door.Open(1, 38400, 60));
    const std::int64_t start = host.clock().MonotonicMs();
    if (c.key_after_ms >= 0) {
      host.Pause(c.key_after_ms);
      if (c.from_caller) {
        host.caller().Send("k");
      } else {
        host.keyboard().Type("k");
      }
    }
    EXPECT_EQ(Describe(door.Next(Listen::kBothSides, start + c.deadline_in_ms)),
              c.key ? Describe(c.key) : "deadline");
    EXPECT_EQ(host.clock().MonotonicMs() - start, c.returned_after_ms);
  }
}

TEST_F(DoorIoTest, ADeadlineWaitLeavesKeysThatAreNotItsToRead) {
  OpenRemote();
  io.state.localKeyboard = false;
  t.keyboard().Type("L");
  const std::int64_t start = t.clock().MonotonicMs();
  // The held-back key wakes every wait at once; the wait still ends on time.
  EXPECT_EQ(Describe(io.Next(Listen::kBothSides, start + 120)), "deadline");
  EXPECT_EQ(t.clock().MonotonicMs() - start, 120);
  EXPECT_TRUE(t.keyboard().KeyPressed());
}

TEST_F(DoorIoTest, TheWatchRunsWhileADeadlineWaitWaits) {
  struct Case {
    const char* name;
    bool terminate;  // the BBS asked the door to end; else the carrier drops after 400 ms
    std::int64_t ended_after_ms;
  };
  for (const Case& c : {Case{"carrier lost", false, 400}, Case{"termination requested", true, 0}}) {
    SCOPED_TRACE(c.name);
    platform::testing::TestHost host;
    DoorIo door(host.host(), ending);
    if (c.terminate) host.termination().RequestNow();
    ASSERT_TRUE(door.Open(1, 38400, 60));
    const std::int64_t start = host.clock().MonotonicMs();
    host.Pause(400);
    host.caller().DropCarrier();
    try {
      door.Next(Listen::kBothSides, start + 5000);
      FAIL() << "the call went on";
    } catch (const SessionEnded& ended) {
      EXPECT_EQ(ended.exit_code, kCarrierLostExit);
    }
    EXPECT_EQ(host.clock().MonotonicMs() - start, c.ended_after_ms);
    EXPECT_NE(host.screen().RowText(2).find("* Lost Carrier!"), std::string::npos);
  }
}

// A line that, like a socket's, takes in what has arrived whenever it is
// asked for its carrier; what it holds then no longer wakes a waiter.
class TakingInLine final : public platform::CommPort {
 public:
  explicit TakingInLine(std::string& arriving) : arriving_(arriving) {}
  void Transmit(std::span<const std::uint8_t>) override {}
  bool DataReady() override { return !taken_in_.empty(); }
  std::optional<std::uint8_t> Receive() override {
    if (taken_in_.empty()) return std::nullopt;
    const auto b = static_cast<std::uint8_t>(taken_in_.front());
    taken_in_.erase(0, 1);
    return b;
  }
  bool Carrier() override {
    taken_in_ += arriving_;
    arriving_.clear();
    return true;
  }
  void SetDtr(bool) override {}
  void FlushOutput() override {}
  void Drain(std::int64_t) override {}
  void PurgeInput() override {}
  void Release() override {}

 private:
  std::string& arriving_;
  std::string taken_in_;
};

class TakingInConnections final : public platform::Connections {
 public:
  explicit TakingInConnections(std::string& arriving) : arriving_(arriving) {}
  std::unique_ptr<platform::CommPort> Open(const platform::ConnectionRequest&,
                                           const platform::Termination&) override {
    auto line = std::make_unique<TakingInLine>(arriving_);
    opened = line.get();
    return line;
  }
  TakingInLine* opened = nullptr;

 private:
  std::string& arriving_;
};

// Blocking while the line already holds a byte would wait until the next
// byte or the idle limit, a minute later.
class WaiterThatWouldBlock final : public platform::Waiter {
 public:
  WaiterThatWouldBlock(platform::VirtualClock& clock, TakingInConnections& connections)
      : clock_(clock), connections_(connections) {}
  void WaitForInput(std::int64_t max_ms) override {
    if (connections_.opened != nullptr && connections_.opened->DataReady()) {
      throw std::logic_error("the wait blocks with the caller's byte taken in");
    }
    clock_.Advance(max_ms);
  }
  void Watch(platform::WaitSource&) override {}
  void Unwatch(platform::WaitSource&) override {}

 private:
  platform::VirtualClock& clock_;
  TakingInConnections& connections_;
};

// Every wait for the caller asks for the carrier before it blocks.
TEST_F(DoorIoTest, AByteTakenInByTheCarrierTestIsReadBeforeTheWaitBlocks) {
  struct Case {
    const char* name;
    std::function<std::string(DoorIo&)> wait;
  };
  const Case cases[] = {
      {"with a deadline",
       [&](DoorIo& door) { return Describe(door.Next(Listen::kBothSides, t.clock().MonotonicMs() + 5000)); }},
      {"without a deadline",
       [](DoorIo& door) { return Describe(door.Next(Listen::kBothSides, DoorIo::kNoDeadline)); }},
      {"a line read", [](DoorIo& door) { return door.ReadLine(5, false); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::string arriving;
    TakingInConnections connections(arriving);
    WaiterThatWouldBlock waiter(t.clock(), connections);
    platform::Host host{t.clock(), waiter,      t.screen(),    t.keyboard(),    t.speaker(),  t.files(),
                        t.env(),   connections, t.processes(), t.termination(), t.launcher(), t.consoles()};
    DoorIo door(host, ending);
    ASSERT_TRUE(door.Open(1, 38400, 60));
    // The byte arrives after the door last looked for one and before it asks for the carrier.
    arriving = "k\r";
    try {
      const std::string got = c.wait(door);
      EXPECT_TRUE(got == "remote 107" || got == "k") << got;
    } catch (const std::logic_error& blocked) {
      ADD_FAILURE() << blocked.what();
    }
  }
}

}  // namespace
}  // namespace vel::doorio::testing
