// Many calls through velmora-door-host, several nodes at once, with the
// machine as busy as asked: every call must end the way its caller and its
// SysOp made it end. A door that reports a lost carrier (exit 7) when nobody
// hung up and no signal came is a fault of the door's.
//
// The default is a short run that CI can afford (3 calls, one on each of 3
// nodes at once). A real soak, from the
// build directory (VELMORA_SOAK_LOAD busy threads keep the cores loaded;
// run directly, since ctest gives a test 300 s):
//   export VELMORA_BUILD_DIR=$PWD VELMORA_SOAK_CALLS=600 VELMORA_SOAK_NODES=6
//   VELMORA_SOAK_LOAD=15 tests/soak/soak_tests

#include <gtest/gtest.h>
#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iostream>
#include <memory>
#include <mutex>
#include <optional>
#include <span>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/testing/TempDirectory.h"
#include "sysop_console/ConsoleClient.h"
#include "sysop_console/ConsoleProtocol.h"
#include "tests/support/CallerTerminal.h"
#include "tests/support/DoorDirectory.h"
#include "tests/support/HeadlessProgram.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/TcpCaller.h"
#include "tests/support/WaitUntil.h"

namespace vel::soak {
namespace {

namespace fs = std::filesystem;
namespace pc = sysop_console;
using Clock = std::chrono::steady_clock;

constexpr int kPatienceMs = 30'000;

int Setting(const char* name, int fallback) {
  const char* value = std::getenv(name);
  return value != nullptr && std::atoi(value) > 0 ? std::atoi(value) : fallback;
}

// The caller's telnet connection, waiting for texts before he answers.
class Caller {
 public:
  explicit Caller(int port) : connected_(line_.Connect(port)) {}

  bool connected() const { return connected_; }

  // Reads until text shows after what was waited for before; false when it
  // does not come in time. While it waits, `meanwhile` runs (the console's
  // frames are taken in there).
  bool WaitFor(const std::string& text, const std::function<void()>& meanwhile = {}) {
    return Await(meanwhile, [&] {
      const std::string plain = platform::testing::PlainCallerText(line_.received());
      const std::size_t at = plain.find(text, searched_);
      if (at == std::string::npos) return false;
      searched_ = at + text.size();
      return true;
    });
  }
  // Waits until the caller's screen shows text on a row; the two chat
  // windows are drawn in turns, so their bytes interleave in the stream.
  bool WaitForScreen(const std::string& text, const std::function<void()>& meanwhile) {
    return Await(meanwhile, [&] {
      door::testing::CallerTerminal screen;
      screen.Receive(line_.ReceivedText());
      for (int y = 1; y <= 24; ++y) {
        if (screen.RowText(y).find(text) != std::string::npos) return true;
      }
      return false;
    });
  }
  void Send(const std::string& text) { line_.Send(text); }
  void Hang() { line_.Hang(); }
  std::string Tail() const {
    const std::string plain = platform::testing::PlainCallerText(line_.received());
    return plain.substr(plain.size() > 600 ? plain.size() - 600 : 0);
  }

 private:
  bool Await(const std::function<void()>& meanwhile, const std::function<bool()>& arrived) {
    const auto give_up = Clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (!arrived()) {
      if (Clock::now() >= give_up) return false;
      if (meanwhile) meanwhile();
      line_.ReadSome(50);
    }
    return true;
  }

  platform::testing::TcpCaller line_{kPatienceMs};
  bool connected_;
  std::size_t searched_ = 0;
};

// The SysOp at velmora-console, spoken to through the console protocol.
class Sysop {
 public:
  explicit Sysop(std::string socket_path) : path_(std::move(socket_path)) {}

  // Attaches and, as velmora-console does before the SysOp types, waits
  // until the door says this console has the keyboard.
  bool Attach() {
    const auto give_up = Clock::now() + std::chrono::milliseconds(kPatienceMs);
    while (!client_ && Clock::now() < give_up) {
      client_ = pc::ConsoleClient::Connect(path_, vel::platform::kNoTermination);
      if (!client_) std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    if (!client_ || !client_->Send(pc::FrameType::kAttach, pc::EncodeVersion())) return false;
    while (!has_keyboard_ && Clock::now() < give_up) {
      const auto frame = client_->WaitFrame(50);
      if (frame && frame->type == pc::FrameType::kHello) {
        const auto hello = pc::DecodeHello(frame->payload);
        has_keyboard_ = hello && hello->has_keyboard;
      }
    }
    return has_keyboard_;
  }
  void Detach() {
    if (!client_) return;
    client_->Send(pc::FrameType::kDetach);
    client_.reset();
    has_keyboard_ = false;
  }
  void Keys(const std::string& keys) {
    if (client_)
      client_->Send(pc::FrameType::kKeys,
                    std::span(reinterpret_cast<const std::uint8_t*>(keys.data()), keys.size()));
  }
  // Takes in what the door sent, so that it never piles up.
  void TakeFrames() {
    if (!client_) return;
    client_->Poll();
    while (client_->Next()) {
    }
  }

 private:
  std::string path_;
  std::unique_ptr<pc::ConsoleClient> client_;
  bool has_keyboard_ = false;
};

enum class Kind { kChat, kMessage, kHangUp };
constexpr std::array kKinds = {Kind::kChat, Kind::kMessage, Kind::kHangUp};

const char* Name(Kind kind) {
  switch (kind) {
    case Kind::kChat:
      return "answered chat, console detaches and attaches again, SysOp ends it";
    case Kind::kMessage:
      return "page not answered, message left in the door's editor";
    case Kind::kHangUp:
      return "answered chat, caller hangs up";
  }
  return "";
}

int ExpectedEnd(Kind kind) {
  switch (kind) {
    case Kind::kChat:
      return 0;
    case Kind::kMessage:
      return 6;
    case Kind::kHangUp:
      return 7;
  }
  return -1;
}

struct CallResult {
  int node = 0;
  Kind kind = Kind::kChat;
  std::optional<int> end;  // the door's exit code, as the host logged it
  std::string trouble;     // where the call went wrong, empty when it went as planned
  std::int64_t call_ms = 0;
};

// One node of the board: a velmora-door-host that serves its callers one
// after another, without a terminal, as a BBS service runs it.
class Node {
 public:
  Node(int node, int port, const std::string& console_dir) : node_(node), port_(port) {
    ConfigRecord config = door::testing::PagingConfig(2);
    config.bbsName = "Test BBS";
    config.sysopName = "Sam Sysop";
    config.pageReasonHeader = "Why do you page?";
    config.notHereString = "The SysOp is not here.";
    config.leaveMessageString = "Leave a message? (Y/n)";
    config.boardNumber = 1;
    fs::create_directory(fs::path(dir_.path()) / "msg");
    config.msgBasePath = dir_.path() + "/msg";
    dir_.WriteConfig(config);
    host_ = std::make_unique<platform::testing::HeadlessProgram>(platform::testing::HeadlessLaunch{
        .program = platform::testing::BuiltProgram("tools/velmora-door-host"),
        .args = {"--port", std::to_string(port_), "--node", std::to_string(node_), "--",
                 platform::testing::BuiltProgram("door/Velmora")},
        .dir = dir_.path(),
        .env = {{"VELMORA_CONSOLE_DIR", console_dir}, {"VELMORA_SOUND", "none"}},
        .output = dir_.File("host.log")});
    socket_path_ = console_dir + "/node" + std::to_string(node_) + ".sock";
  }
  Node(const Node&) = delete;
  Node& operator=(const Node&) = delete;

  CallResult Call(Kind kind) {
    CallResult result{node_, kind, std::nullopt, "", 0};
    const auto start = Clock::now();
    const auto ended_before = static_cast<int>(EndedCalls().size());
    result.trouble = Play(kind);
    platform::testing::WaitUntil(
        [&] {
          const auto ends = EndedCalls();
          if (static_cast<int>(ends.size()) <= ended_before) return false;
          result.end = ends[static_cast<std::size_t>(ended_before)];
          return true;
        },
        kPatienceMs);
    result.call_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
    if (!result.trouble.empty() || result.end != ExpectedEnd(kind))
      result.trouble += "\nhost log:\n" + dir_.Read("host.log") + "\ndoor log tail:\n" + LogTail();
    return result;
  }

  bool started() const { return host_->started(); }

 private:
  // The exit codes the host has logged, in order.
  std::vector<int> EndedCalls() const {
    std::vector<int> codes;
    std::istringstream log(dir_.Read("host.log"));
    const std::string marker = "The door ended with exit code ";
    for (std::string line; std::getline(log, line);) {
      if (line.rfind(marker, 0) == 0) codes.push_back(std::atoi(line.c_str() + marker.size()));
    }
    return codes;
  }
  std::string LogTail() const {
    const std::string log = dir_.Read("VELMORA.LOG");
    return log.substr(log.size() > 800 ? log.size() - 800 : 0);
  }

  // The caller's and the SysOp's part of a call; what went wrong, or "".
  std::string Play(Kind kind) {
    Caller caller(port_);
    if (!caller.connected()) return "the caller could not connect";
    if (!caller.WaitFor("Why do you page?")) return "no reason prompt: " + caller.Tail();
    caller.Send("soak test call\r");
    if (!caller.WaitFor("To Abort Page")) return "no page screen: " + caller.Tail();
    if (kind == Kind::kMessage) {
      if (!caller.WaitFor("Leave a message? (Y/n)")) return "no message offer: " + caller.Tail();
      caller.Send("Y");
      if (!caller.WaitFor("/S saves")) return "no editor: " + caller.Tail();
      caller.Send("hello sam\rplease call back\r/S\r");
      if (!caller.WaitFor("(exit code")) return "no end after the message: " + caller.Tail();
      return "";
    }
    Sysop sysop(socket_path_);
    const auto take = [&sysop] { sysop.TakeFrames(); };
    if (!sysop.Attach()) return "the console could not attach";
    sysop.Keys("C");
    if (!caller.WaitForScreen("[Test Caller]", take)) return "no chat after C: " + caller.Tail();
    if (kind == Kind::kHangUp) {
      caller.Send("bye");
      caller.Hang();
      sysop.Detach();
      return "";
    }
    caller.Send("hello sysop");
    if (!caller.WaitForScreen("hello sysop", take))
      return "the caller's text was not shown: " + caller.Tail();
    sysop.Detach();
    if (!sysop.Attach()) return "the console could not attach again";
    sysop.Keys("hi caller");
    if (!caller.WaitForScreen("hi caller", take))
      return "the SysOp's text did not reach the caller: " + caller.Tail();
    sysop.Keys("\x1B");
    if (!caller.WaitFor("(exit code", take)) return "no end after ESC: " + caller.Tail();
    return "";
  }

  int node_;
  int port_;
  door::testing::DoorDirectory dir_;
  std::string socket_path_;
  // The host serves calls until the node goes; ended before its directory.
  std::unique_ptr<platform::testing::HeadlessProgram> host_;
};

// Busy threads: the shared, loaded machine the false hang-ups were seen on.
class Load {
 public:
  explicit Load(int threads) {
    for (int i = 0; i < threads; ++i) {
      threads_.emplace_back([this] {
        std::uint64_t spin = 0;
        while (!stop_.load(std::memory_order_relaxed)) spin = spin * 31 + 7;
        sink_.fetch_add(spin, std::memory_order_relaxed);
      });
    }
  }
  ~Load() {
    stop_ = true;
    for (auto& thread : threads_) thread.join();
  }

 private:
  std::atomic<bool> stop_{false};
  std::atomic<std::uint64_t> sink_{0};
  std::vector<std::thread> threads_;
};

TEST(CallSoak, EveryCallThroughTheDoorHostEndsAsItsCallerAndSysopEndedIt) {
  if (platform::testing::BuiltProgram("door/Velmora").empty()) GTEST_SKIP() << "VELMORA_BUILD_DIR not set";
  const int calls = Setting("VELMORA_SOAK_CALLS", 3);
  const int node_count = Setting("VELMORA_SOAK_NODES", 3);
  const int load_threads = Setting("VELMORA_SOAK_LOAD", 0);

  platform::testing::TempDirectory console_dir;
  std::vector<std::unique_ptr<Node>> nodes;
  // Chosen together: two nodes given one port would take each other's callers.
  const std::vector<int> ports = platform::testing::FreeLoopbackPorts(node_count);
  for (int n = 1; n <= node_count; ++n) {
    nodes.push_back(std::make_unique<Node>(n, ports[static_cast<std::size_t>(n - 1)], console_dir.path()));
    ASSERT_TRUE(nodes.back()->started());
  }

  std::mutex results_mutex;
  std::vector<CallResult> results;
  std::atomic<int> next_call{0};
  const auto start = Clock::now();
  {
    const Load load(load_threads);
    std::vector<std::thread> lanes;
    for (auto& node : nodes) {
      lanes.emplace_back([&, n = node.get()] {
        for (int call = next_call++; call < calls; call = next_call++) {
          CallResult result = n->Call(kKinds[static_cast<std::size_t>(call) % kKinds.size()]);
          const std::lock_guard lock(results_mutex);
          results.push_back(std::move(result));
        }
      });
    }
    for (auto& lane : lanes) lane.join();
  }
  const auto wall_ms = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();

  std::array<int, kKinds.size()> played{}, as_planned{};
  int false_hang_ups = 0;
  std::int64_t longest_ms = 0;
  for (const CallResult& result : results) {
    const auto k = static_cast<std::size_t>(result.kind);
    ++played[k];
    const bool ok = result.trouble.empty() && result.end == ExpectedEnd(result.kind);
    if (ok) ++as_planned[k];
    if (result.kind != Kind::kHangUp && result.end == 7) ++false_hang_ups;
    longest_ms = std::max(longest_ms, result.call_ms);
    EXPECT_TRUE(ok) << "node " << result.node << ", " << Name(result.kind) << ": expected exit "
                    << ExpectedEnd(result.kind) << ", got "
                    << (result.end ? std::to_string(*result.end) : std::string("no end")) << "\n"
                    << result.trouble;
  }
  std::cout << "soak: " << results.size() << " calls on " << node_count << " nodes with " << load_threads
            << " busy threads in " << wall_ms << " ms (longest call " << longest_ms << " ms)\n";
  for (std::size_t k = 0; k < kKinds.size(); ++k) {
    std::cout << "  " << Name(kKinds[k]) << ": " << as_planned[k] << " of " << played[k] << " as planned\n";
  }
  std::cout << "  exit 7 without a hang-up: " << false_hang_ups << "\n";
  EXPECT_EQ(static_cast<int>(results.size()), calls);
  EXPECT_EQ(false_hang_ups, 0);
}

}  // namespace
}  // namespace vel::soak
