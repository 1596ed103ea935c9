// DoorIo on a real host and a telnet socket over TCP loopback:
//   IdleKeyWait   CPU time and wake-ups while Next waits 10 s for the caller;
//   Echo          one caller byte through Next and back with Write (p50, p99);
//                 /1: as the chat echoes it, a colour first and then the byte;
//   ShowFile1MB   a 1 MB ANSI file to the socket, drained by the caller: the
//                 TCP segments it took and the door's CPU time per MB; /1
//                 with the door's console socket listening, so that its
//                 screen has a renderer to tell of every change;
//   PlainLoop1MB  the same bytes read and sent as the door reads and sends
//                 them, with nothing done in between: the floor for both
//                 figures.

#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <linux/tcp.h>  // tcp_info with the data segment count
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "SocketDoor.h"
#include "doorio/DisplayChunker.h"
#include "doorio/DoorIo.h"
#include "platform/RealHost.h"
#include "platform/comm/LineTraffic.h"
#include "platform/testing/TempDirectory.h"
#include "tests/support/ThreadUsage.h"

namespace {

using Clock = std::chrono::steady_clock;
using vel::bench::LoopbackLine;
using vel::platform::testing::ThreadUsage;

struct Ended {};
class ThrowingEnding final : public vel::doorio::SessionEnding {
 public:
  [[noreturn]] void EndSession(int) override { throw Ended{}; }
};

// A headless door on the real host with the caller on a telnet socket.
struct Door {
  ThrowingEnding ending;
  std::unique_ptr<vel::platform::RealHost> real;
  std::unique_ptr<vel::doorio::DoorIo> io;
  explicit Door(int socket) {
    real = vel::bench::MakeHeadlessRealHost();
    io = std::make_unique<vel::doorio::DoorIo>(real->host(), ending);
    if (!io->Open(vel::bench::SocketLine(socket), 3600)) std::abort();
  }
};

// Data segments the socket has sent so far.
double SegmentsSent(int fd) {
  tcp_info info{};
  socklen_t size = sizeof info;
  if (getsockopt(fd, IPPROTO_TCP, TCP_INFO, &info, &size) != 0) return -1;
  return static_cast<double>(info.tcpi_data_segs_out);
}

void IdleKeyWait(benchmark::State& state) {
  LoopbackLine pair;
  Door door(pair.door);
  for (auto _ : state) {
    std::thread caller([&] {
      std::this_thread::sleep_for(std::chrono::seconds(10));
      send(pair.caller, "k", 1, MSG_NOSIGNAL);
    });
    const ThreadUsage before = ThreadUsage::Now();
    const auto start = Clock::now();
    benchmark::DoNotOptimize(
        door.io->Next(vel::doorio::Listen::kBothSides, vel::doorio::DoorIo::kNoDeadline));
    const double wall_s = std::chrono::duration<double>(Clock::now() - start).count();
    const ThreadUsage after = ThreadUsage::Now();
    caller.join();
    state.counters["wall_s"] = wall_s;
    state.counters["cpu_us"] = after.cpu_us - before.cpu_us;
    // Every return from a block (the byte's arrival included) is a switch.
    state.counters["wakeups"] = static_cast<double>(after.switches - before.switches);
    state.counters["cpu_percent"] = (after.cpu_us - before.cpu_us) / (wall_s * 1e4);
  }
}
BENCHMARK(IdleKeyWait)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void Echo(benchmark::State& state) {
  constexpr int kRoundTrips = 20000;
  const bool coloured = state.range(0) != 0;
  static constexpr char kStop = 1;
  LoopbackLine pair;
  Door door(pair.door);
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    try {
      while (!stop) {
        const std::uint8_t key =
            door.io->Next(vel::doorio::Listen::kBothSides, vel::doorio::DoorIo::kNoDeadline).key.code;
        if (key == kStop) return;
        if (coloured) door.io->SetColour(static_cast<std::uint8_t>(key % 2 == 0 ? 14 : 11));
        door.io->Write(std::string(1, static_cast<char>(key)));
      }
    } catch (const Ended&) {
    }
  });
  std::vector<double> latencies_us;
  latencies_us.reserve(kRoundTrips);
  for (auto _ : state) {
    for (int i = 0; i < kRoundTrips; ++i) {
      char b = 'A' + static_cast<char>(i % 26);  // no colour sequence holds a capital
      const auto start = Clock::now();
      send(pair.caller, &b, 1, MSG_NOSIGNAL);
      char got = 0;
      while (recv(pair.caller, &got, 1, 0) == 1 && got != b) {
      }
      latencies_us.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count());
    }
  }
  stop = true;
  send(pair.caller, &kStop, 1, MSG_NOSIGNAL);
  echo.join();
  vel::bench::ReportLatencies(state, std::move(latencies_us), "round_trips");
}
BENCHMARK(Echo)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

std::string AnsiFile(std::size_t size) {
  std::string text;
  int line = 0;
  while (text.size() < size) {
    text += "\033[1;3" + std::to_string(line % 8) + "m\xdb\xdb\xb2\xb1\xb0 line " + std::to_string(line) +
            " \033[0;44m" + std::string(40, '\xc4') + "\033[0m\r\n";
    ++line;
  }
  text.resize(size);
  return text;
}

// The caller's side: takes everything that arrives.
class Drain {
 public:
  explicit Drain(int fd) : fd_(fd), thread_([this] { Run(); }) {}
  ~Drain() {
    stop_ = true;
    shutdown(fd_, SHUT_RD);
    thread_.join();
  }
  void WaitFor(std::size_t total) const {
    while (received_ < total) std::this_thread::yield();
  }
  std::size_t received() const { return received_; }

 private:
  void Run() {
    std::vector<char> buffer(65536);
    while (!stop_) {
      const ssize_t n = recv(fd_, buffer.data(), buffer.size(), 0);
      if (n <= 0) return;
      received_ += static_cast<std::size_t>(n);
    }
  }
  int fd_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> received_{0};
  std::thread thread_;
};

struct OneMegabyteFile {
  std::string path = "/tmp/velmora-bench-" + std::to_string(getpid()) + ".ans";
  std::string bytes = AnsiFile(1 << 20);
  OneMegabyteFile() {
    std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  }
  ~OneMegabyteFile() { unlink(path.c_str()); }
};

// Sends the 1 MB file once per iteration with `send_file` from the door's
// end and reports the segments and the sender's CPU time per MB.
template <typename SendFile>
void SendPerMegabyte(benchmark::State& state, const OneMegabyteFile& file, int door_end, Drain& caller,
                     SendFile send_file) {
  double segments = 0, cpu_us = 0;
  std::size_t sent = 0;
  for (auto _ : state) {
    const std::size_t before = caller.received();
    const double segments_before = SegmentsSent(door_end);
    const ThreadUsage usage_before = ThreadUsage::Now();
    send_file();
    cpu_us += ThreadUsage::Now().cpu_us - usage_before.cpu_us;
    caller.WaitFor(before + file.bytes.size());
    segments += SegmentsSent(door_end) - segments_before;
    sent += file.bytes.size();
  }
  const double megabytes = static_cast<double>(sent) / (1 << 20);
  state.counters["segments_per_MB"] = segments / megabytes;
  state.counters["cpu_ms_per_MB"] = cpu_us / 1e3 / megabytes;
  state.SetBytesProcessed(static_cast<std::int64_t>(sent));
}

void ShowFile1MB(benchmark::State& state) {
  const OneMegabyteFile file;
  LoopbackLine pair;
  Door door(pair.door);
  vel::platform::testing::TempDirectory console_directory;
  if (state.range(0) != 0) door.real->host().consoles.Listen(console_directory.path(), 1);
  Drain caller(pair.caller);
  SendPerMegabyte(state, file, pair.door, caller, [&] {
    door.io->ShowFile(file.path);
    door.io->FlushOutput();
  });
}
BENCHMARK(ShowFile1MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

// The floor does the door's I/O and nothing else: the file read in the
// door's reads, straight into a buffer that is sent once it holds what the
// line gathers, each send as the line makes it (not waiting, and polling for
// room when the socket is full), the rest sent at the end.
void PlainLoop1MB(benchmark::State& state) {
  constexpr std::size_t kRead = vel::doorio::DisplayChunker::kReadSize;
  constexpr std::size_t kGather = vel::platform::comm::LineTraffic::kGatherLimit;
  const OneMegabyteFile file;
  LoopbackLine pair;
  // The door's line turns Nagle's algorithm off.
  const int on = 1;
  setsockopt(pair.door, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  Drain caller(pair.caller);
  std::vector<char> gathered(kGather + kRead);
  auto send_all = [&](std::size_t size) {
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = send(pair.door, gathered.data() + done, size - done, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EAGAIN) {
        pollfd room{pair.door, POLLOUT, 0};
        poll(&room, 1, -1);
      } else {
        std::abort();
      }
    }
  };
  SendPerMegabyte(state, file, pair.door, caller, [&] {
    const int in = open(file.path.c_str(), O_RDONLY);
    std::size_t size = 0;
    ssize_t n = 0;
    while ((n = read(in, gathered.data() + size, kRead)) > 0) {
      size += static_cast<std::size_t>(n);
      if (size < kGather) continue;
      send_all(size);
      size = 0;
    }
    send_all(size);
    close(in);
  });
  close(pair.door);
}
BENCHMARK(PlainLoop1MB)->Unit(benchmark::kMillisecond)->UseRealTime();
}  // namespace

BENCHMARK_MAIN();
