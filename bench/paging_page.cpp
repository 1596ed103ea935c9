// The page loop on a real host with the caller on a telnet socket over TCP
// loopback, playing share/tunes/PAGE.VEL:
//   Page30s   CPU time and wake-ups of the door's thread over a whole
//             30-second page that nobody answers;
//   Reaction  from the SysOp's C (/0) or the caller's Ctrl-K (/1) to the
//             first byte of the outcome on the caller's socket, less the rest
//             of the note that was sounding when the key came (p50, p99).

#include <benchmark/benchmark.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <mutex>
#include <random>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SocketDoor.h"
#include "common/ConfigRecord.h"
#include "common/PageTune.h"
#include "door/base/DoorContext.h"
#include "door/paging/PageTuneLoop.h"
#include "platform/RealHost.h"
#include "tests/support/ThreadUsage.h"

namespace {

using Clock = std::chrono::steady_clock;
using vel::bench::LoopbackLine;
using vel::platform::testing::ThreadUsage;

std::string TunePath() {
  const std::string source = __FILE__;
  return source.substr(0, source.rfind('/')) + "/../share/tunes/PAGE.VEL";
}

// The SysOp's keyboard, typed on from the benchmark's thread.
class BenchKeyboard final : public vel::platform::Keyboard {
 public:
  void Press(std::uint8_t code) { key_ = code; }
  bool KeyPressed() override { return key_ != 0; }
  std::uint8_t ReadKey() override { return key_.exchange(0); }
  bool ScrollLock() override { return false; }

 private:
  std::atomic<std::uint8_t> key_{0};
};

// Silent, but notes when each note ended.
class NoteEndSpeaker final : public vel::platform::Speaker {
 public:
  void Tone(int) override {}
  void Off() override {
    std::lock_guard<std::mutex> lock(mutex_);
    ends_.push_back(Clock::now());
  }
  // The first note end at or after `t` (t itself when none came after it).
  Clock::time_point EndAfter(Clock::time_point t) {
    std::lock_guard<std::mutex> lock(mutex_);
    for (const auto& end : ends_) {
      if (end >= t) return end;
    }
    return t;
  }

 private:
  std::mutex mutex_;
  std::vector<Clock::time_point> ends_;
};

// A headless door past its start-up, on the real host, its caller on the socket.
struct PagingDoor {
  std::unique_ptr<vel::platform::RealHost> real;
  BenchKeyboard keyboard;
  NoteEndSpeaker* speaker = nullptr;
  std::unique_ptr<vel::platform::Host> host;
  std::unique_ptr<vel::door::DoorContext> door;

  explicit PagingDoor(int socket) {
    auto note_ends = std::make_unique<NoteEndSpeaker>();
    speaker = note_ends.get();
    real = vel::bench::MakeHeadlessRealHost(std::move(note_ends));
    vel::platform::Host& r = real->host();
    host = std::make_unique<vel::platform::Host>(
        vel::platform::Host{r.clock, r.waiter, r.screen, keyboard, r.speaker, r.files, r.env, r.connections,
                            r.processes, r.termination, r.launcher, r.consoles});
    door = std::make_unique<vel::door::DoorContext>(*host);
    door->config = vel::DefaultConfigRecord();
    door->config.useCountdownBar = true;
    door->config.beepRemotely = true;
    auto& caller = door->state.caller;
    caller.fullName = "Bench Caller";
    caller.commPort = 1;
    caller.portText = "COM1";
    if (!door->io.Open(vel::bench::SocketLine(socket), 60)) std::abort();
    door->io.state.ansi = true;
  }
  void StartPage(std::int16_t seconds) {
    auto& state = door->state;
    state.pageCountdown = seconds;
    state.answered = state.pageEndedBySysop = state.callerAborted = false;
  }
};

// Reads and drops what the door sends until told to stop.
struct Drain {
  explicit Drain(int fd)
      : thread([this, fd] {
          char buffer[4096];
          while (!stop) {
            const ssize_t n = recv(fd, buffer, sizeof buffer, 0);
            if (n <= 0) return;
          }
        }) {}
  ~Drain() {
    stop = true;
    thread.join();
  }
  std::atomic<bool> stop{false};
  std::thread thread;
};

void Page30s(benchmark::State& state) {
  LoopbackLine pair;
  PagingDoor door(pair.door);
  for (auto _ : state) {
    door.StartPage(30);
    Drain drain(pair.caller);
    const ThreadUsage before = ThreadUsage::Now();
    const auto start = Clock::now();
    vel::door::PlayPageTune(*door.door, TunePath());
    const double wall_s = std::chrono::duration<double>(Clock::now() - start).count();
    const ThreadUsage after = ThreadUsage::Now();
    shutdown(pair.caller, SHUT_RD);
    state.counters["wall_s"] = wall_s;
    state.counters["cpu_ms"] = (after.cpu_us - before.cpu_us) / 1e3;
    state.counters["cpu_percent"] = (after.cpu_us - before.cpu_us) / (wall_s * 1e4);
    state.counters["wakeups_per_s"] = static_cast<double>(after.switches - before.switches) / wall_s;
  }
  // What the tune itself asks for: one wake-up at the end of each line that
  // takes time, beside the once-a-second countdown.
  int timed_lines = 0;
  double tune_s = 0;
  std::ifstream tune(TunePath());
  for (std::string line; std::getline(tune, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const vel::TuneStep step = vel::ParseTuneLine(line);
    if (step.command != vel::TuneCommand::kNone && step.duration_cs >= 5) {
      ++timed_lines;
      tune_s += (step.duration_cs / 5) * 0.054925;
    }
  }
  state.counters["note_ends_per_s"] = tune_s > 0 ? timed_lines / tune_s : 0;
}
BENCHMARK(Page30s)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void Reaction(benchmark::State& state) {
  constexpr int kSamples = 60;
  const bool from_caller = state.range(0) != 0;
  LoopbackLine pair;
  PagingDoor door(pair.door);
  std::mt19937 random(42);
  std::vector<double> ours_us;
  for (auto _ : state) {
    for (int i = 0; i < kSamples; ++i) {
      door.StartPage(30);
      std::atomic<bool> outcome{false};
      Clock::time_point pressed;
      Clock::time_point arrived;
      std::thread caller([&] {
        std::this_thread::sleep_for(
            std::chrono::milliseconds(std::uniform_int_distribution<int>(150, 900)(random)));
        pressed = Clock::now();
        if (from_caller) {
          const char ctrl_k = 0x0B;
          send(pair.caller, &ctrl_k, 1, MSG_NOSIGNAL);
        } else {
          door.keyboard.Press('C');
        }
        // The outcome's first byte: anything but the countdown's blocks and bells.
        char c = 0;
        while (recv(pair.caller, &c, 1, 0) == 1) {
          if (c == '!') break;
        }
        arrived = Clock::now();
      });
      vel::door::PlayPageTune(*door.door, TunePath());
      // What the door does first with the outcome reaches the caller.
      door.door->io.Write("!");
      caller.join();
      const auto note_end = std::max(pressed, door.speaker->EndAfter(pressed));
      ours_us.push_back(std::chrono::duration<double, std::micro>(arrived - note_end).count());
    }
  }
  vel::bench::ReportLatencies(state, std::move(ours_us), "samples");
}
BENCHMARK(Reaction)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
