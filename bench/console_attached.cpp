// The attachable console, door and console in one process over the real
// console socket:
//   ScreenToConsole  from a change of the door's screen (Flush) to its
//                    arrival, decoded, at an attached console: p50, p99, and
//                    the bytes sent per changed cell; /1 one typed character,
//                    /80 a whole row, /2000 the whole screen; with a
//                    second argument of 1 another console is attached that
//                    never reads (it is dropped once 256 KB pile up, and
//                    must not slow the one that reads);
//   IdleWakeUps      a key wait of 2 s on the door's waiter with no console,
//                    then with an idle console attached: how often it woke;
//   ShellKeyEcho     ALT-J's shell for a console: from a key the console
//                    sends to its echo by the program's terminal arriving
//                    back (p50, p99);
//   ShellOutput      a program for a console writing 8 MB: MB/s reaching
//                    the console.
// Each Shell... has its floor beside it (...Floor): the same program on a
// pseudo-terminal read and written directly, with no door, relay or socket.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <vector>

#include "platform/MergedKeyboard.h"
#include "platform/PseudoTerminalChild.h"
#include "platform/RealClock.h"
#include "platform/RealWaiter.h"
#include "platform/Screen.h"
#include "platform/testing/TempDirectory.h"
#include "sysop_console/ConsoleClient.h"
#include "sysop_console/ConsoleEndpoint.h"

namespace {

using namespace vel::platform;
using Steady = std::chrono::steady_clock;

// Reads frames until the Cursor frame that ends one published change.
std::size_t TakeOneChange(vel::sysop_console::ConsoleClient& client) {
  std::size_t bytes = 0;
  for (;;) {
    while (auto frame = client.Next()) {
      bytes += vel::sysop_console::kFrameHeaderSize + frame->payload.size();
      if (frame->type == vel::sysop_console::FrameType::kCursor) return bytes;
    }
    pollfd p{client.WaitHandle(), POLLIN, 0};
    poll(&p, 1, 1000);
    if (!client.Poll()) return bytes;
  }
}

void ScreenToConsole(benchmark::State& state) {
  const int cells = static_cast<int>(state.range(0));
  testing::TempDirectory dir;
  Screen screen;
  RealClock clock;
  auto endpoint = vel::sysop_console::ConsoleEndpoint::Open(dir.path() + "/node1.sock", screen, clock,
                                                            vel::platform::kNoTermination)
                      .endpoint;
  std::unique_ptr<vel::sysop_console::ConsoleClient> stalled;
  if (state.range(1) != 0) {
    stalled =
        vel::sysop_console::ConsoleClient::Connect(dir.path() + "/node1.sock", vel::platform::kNoTermination);
    endpoint->Poll();
    stalled->Send(vel::sysop_console::FrameType::kAttach, vel::sysop_console::EncodeVersion());
    endpoint->Poll();
  }
  auto client =
      vel::sysop_console::ConsoleClient::Connect(dir.path() + "/node1.sock", vel::platform::kNoTermination);
  endpoint->Poll();
  client->Send(vel::sysop_console::FrameType::kAttach, vel::sysop_console::EncodeVersion());
  endpoint->Poll();
  TakeOneChange(*client);

  std::vector<double> latencies_us;
  std::size_t bytes = 0;
  int round = 0;
  for (auto _ : state) {
    ++round;
    const auto attr = static_cast<std::uint8_t>(1 + round % 15);
    for (int i = 0; i < cells; ++i) {
      screen.Put(1 + i % kScreenWidth, 1 + (i / kScreenWidth + round) % kScreenHeight,
                 Cell{static_cast<std::uint8_t>('A' + round % 26), attr});
    }
    const auto start = Steady::now();
    screen.Flush();
    bytes += TakeOneChange(*client);
    latencies_us.push_back(std::chrono::duration<double, std::micro>(Steady::now() - start).count());
  }
  std::sort(latencies_us.begin(), latencies_us.end());
  state.counters["p50_us"] = latencies_us[latencies_us.size() / 2];
  state.counters["p99_us"] = latencies_us[latencies_us.size() * 99 / 100];
  state.counters["bytes_per_cell"] = static_cast<double>(bytes) / (static_cast<double>(cells) * round);
}
BENCHMARK(ScreenToConsole)
    ->Args({1, 0})
    ->Args({80, 0})
    ->Args({2000, 0})
    ->Args({1, 1})
    ->Args({2000, 1})
    ->Iterations(2000)
    ->UseRealTime();

void IdleWakeUps(benchmark::State& state) {
  const bool attached = state.range(0) != 0;
  testing::TempDirectory dir;
  Screen screen;
  RealClock clock;
  KeptScrollLock kept;
  MergedKeyboard keyboard(kept);
  auto endpoint = vel::sysop_console::ConsoleEndpoint::Open(dir.path() + "/node1.sock", screen, clock,
                                                            vel::platform::kNoTermination)
                      .endpoint;
  keyboard.Add(*endpoint);
  RealWaiter waiter(clock, keyboard, kNoTermination);
  std::unique_ptr<vel::sysop_console::ConsoleClient> client;
  if (attached) {
    client =
        vel::sysop_console::ConsoleClient::Connect(dir.path() + "/node1.sock", vel::platform::kNoTermination);
    endpoint->Poll();
    client->Send(vel::sysop_console::FrameType::kAttach, vel::sysop_console::EncodeVersion());
    endpoint->Poll();
  }
  std::int64_t wake_ups = 0;
  for (auto _ : state) {
    const std::int64_t end = clock.MonotonicMs() + 2000;
    while (clock.MonotonicMs() < end) {
      waiter.WaitForInput(end - clock.MonotonicMs());
      ++wake_ups;
    }
  }
  state.counters["wake_ups_per_2s"] = static_cast<double>(wake_ups) / static_cast<double>(state.iterations());
  keyboard.Remove(*endpoint);
}
BENCHMARK(IdleWakeUps)->Arg(0)->Arg(1)->Iterations(1)->UseRealTime()->Unit(benchmark::kMillisecond);

// A door's endpoint with one console attached that has told its terminal.
struct ShellDoor {
  ShellDoor() {
    endpoint->Poll();
    client->Send(vel::sysop_console::FrameType::kAttach, vel::sysop_console::EncodeVersion());
    client->Send(vel::sysop_console::FrameType::kTerminal,
                 vel::sysop_console::EncodeTerminal({25, 80, "vt100"}));
    usleep(10'000);
    endpoint->Poll();
  }
  // The first console the door accepts has the number 1.
  static constexpr std::uint64_t kConsole = 1;
  std::future<ProcessResult> Run(std::vector<std::string> argv) {
    return std::async(std::launch::async, [this, argv] {
      return endpoint->RunProgramOn(kConsole, ChildProgram{argv}, termination);
    });
  }
  // Once the console has been told the program runs, what it types goes there.
  void WaitForStart() {
    for (;;) {
      while (auto frame = client->Next()) {
        if (frame->type == vel::sysop_console::FrameType::kShellStart) return;
      }
      pollfd p{client->WaitHandle(), POLLIN, 0};
      poll(&p, 1, 1000);
      if (!client->Poll()) return;
    }
  }
  // Output bytes up to and including the program's end (false) or until
  // `until` has been seen (true).
  bool Take(std::size_t& output_bytes, const std::string& until = {}) {
    std::string seen;
    for (;;) {
      while (auto frame = client->Next()) {
        if (frame->type == vel::sysop_console::FrameType::kShellEnd) return false;
        if (frame->type != vel::sysop_console::FrameType::kShellOutput) continue;
        output_bytes += frame->payload.size();
        if (until.empty()) continue;
        seen.append(frame->payload.begin(), frame->payload.end());
        if (seen.find(until) != std::string::npos) return true;
      }
      pollfd p{client->WaitHandle(), POLLIN, 0};
      poll(&p, 1, 1000);
      if (!client->Poll()) return false;
    }
  }

  testing::TempDirectory dir;
  Screen screen;
  RealClock clock;
  std::unique_ptr<vel::sysop_console::ConsoleEndpoint> endpoint =
      vel::sysop_console::ConsoleEndpoint::Open(dir.path() + "/node1.sock", screen, clock,
                                                vel::platform::kNoTermination)
          .endpoint;
  std::unique_ptr<vel::sysop_console::ConsoleClient> client =
      vel::sysop_console::ConsoleClient::Connect(dir.path() + "/node1.sock", vel::platform::kNoTermination);
  NoTermination termination;
};

void ShellKeyEcho(benchmark::State& state) {
  ShellDoor door;
  auto program = door.Run({"cat"});
  door.WaitForStart();
  std::vector<double> latencies_us;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const std::uint8_t key = 'x';
    const auto start = Steady::now();
    door.client->Send(vel::sysop_console::FrameType::kShellInput, std::span(&key, 1));
    door.Take(bytes, "x");
    latencies_us.push_back(std::chrono::duration<double, std::micro>(Steady::now() - start).count());
  }
  const std::uint8_t end_of_file[] = {'\r', 4};
  door.client->Send(vel::sysop_console::FrameType::kShellInput, end_of_file);
  while (door.Take(bytes)) {
  }
  program.get();
  std::sort(latencies_us.begin(), latencies_us.end());
  state.counters["p50_us"] = latencies_us[latencies_us.size() / 2];
  state.counters["p99_us"] = latencies_us[latencies_us.size() * 99 / 100];
}
BENCHMARK(ShellKeyEcho)->Iterations(2000)->UseRealTime();

// The program alone on its pseudo-terminal: what it writes read as it comes.
struct BarePty {
  explicit BarePty(const std::vector<std::string>& argv) {
    int dos_error = 0;
    child = PseudoTerminalChild::Start(ChildProgram{argv}, {25, 80}, "vt100", dos_error);
  }
  // Bytes read until `until` has been seen (true) or the terminal ends (false).
  bool Take(std::size_t& output_bytes, char until = 0) {
    char buffer[4096];
    for (;;) {
      pollfd p{child->master_fd(), POLLIN, 0};
      poll(&p, 1, 1000);
      const ssize_t n = read(child->master_fd(), buffer, sizeof buffer);
      if (n <= 0) return false;
      output_bytes += static_cast<std::size_t>(n);
      if (until != 0 && std::find(buffer, buffer + n, until) != buffer + n) return true;
    }
  }
  std::unique_ptr<PseudoTerminalChild> child;
};

void ShellKeyEchoFloor(benchmark::State& state) {
  BarePty pty({"cat"});
  std::vector<double> latencies_us;
  std::size_t bytes = 0;
  for (auto _ : state) {
    const auto start = Steady::now();
    if (write(pty.child->master_fd(), "x", 1) != 1) break;
    pty.Take(bytes, 'x');
    latencies_us.push_back(std::chrono::duration<double, std::micro>(Steady::now() - start).count());
  }
  std::sort(latencies_us.begin(), latencies_us.end());
  state.counters["p50_us"] = latencies_us[latencies_us.size() / 2];
  state.counters["p99_us"] = latencies_us[latencies_us.size() * 99 / 100];
}
BENCHMARK(ShellKeyEchoFloor)->Iterations(2000)->UseRealTime();

void ShellOutput(benchmark::State& state) {
  constexpr std::size_t kBytes = 8 << 20;
  std::size_t bytes = 0;
  for (auto _ : state) {
    ShellDoor door;
    auto program = door.Run({"head", "-c", std::to_string(kBytes), "/dev/zero"});
    while (door.Take(bytes)) {
    }
    program.get();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(ShellOutput)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

void ShellOutputFloor(benchmark::State& state) {
  constexpr std::size_t kBytes = 8 << 20;
  std::size_t bytes = 0;
  for (auto _ : state) {
    BarePty pty({"head", "-c", std::to_string(kBytes), "/dev/zero"});
    while (pty.Take(bytes)) {
    }
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(bytes));
}
BENCHMARK(ShellOutputFloor)->Iterations(5)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
