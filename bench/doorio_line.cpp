// DoorIo on a real host and a telnet socket over TCP loopback:
//   IdleKeyWait   CPU time and wake-ups while Next waits 10 s for the caller;
//   Echo          one caller byte through Next and back with Write (p50, p99);
//                 /1: as the chat echoes it, a colour first and then the byte;
//   ShowFile1MB   a 1 MB ANSI file to the socket, drained by the caller: the
//                 door's CPU time per MB, the time until the caller had it
//                 all and the TCP segments it took, each beside the floor's
//                 and with the ratio; /1 with the door's console socket
//                 listening and no console attached, which should cost
//                 nothing beside /0. The floor, measured in the same iterations,
//                 reads and sends the same bytes as the door reads and sends
//                 them with nothing done in between.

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

// The caller's side: takes everything that arrives, and notes when the
// last of it came.
class Drain {
 public:
  explicit Drain(int fd) : fd_(fd), thread_([this] { Run(); }) {}
  ~Drain() {
    stop_ = true;
    shutdown(fd_, SHUT_RD);
    thread_.join();
  }
  // Returns when the last of them arrived.
  Clock::time_point WaitFor(std::size_t total) const {
    while (received_ < total) std::this_thread::yield();
    return Clock::time_point(Clock::duration(last_arrival_.load()));
  }
  std::size_t received() const { return received_; }

 private:
  void Run() {
    std::vector<char> buffer(65536);
    while (!stop_) {
      const ssize_t n = recv(fd_, buffer.data(), buffer.size(), 0);
      if (n <= 0) return;
      last_arrival_ = Clock::now().time_since_epoch().count();
      received_ += static_cast<std::size_t>(n);
    }
  }
  int fd_;
  std::atomic<bool> stop_{false};
  std::atomic<std::size_t> received_{0};
  std::atomic<Clock::rep> last_arrival_{0};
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

// The floor does the door's I/O and nothing else, on a line of its own: the
// file read in the door's reads, straight into a buffer that is sent once it
// holds what the line gathers, each send as the line makes it (not waiting,
// and polling for room when the socket is full), the rest sent at the end.
class PlainSender {
 public:
  PlainSender() {
    // The door's line turns Nagle's algorithm off.
    const int on = 1;
    setsockopt(line.door, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~PlainSender() { close(line.door); }
  PlainSender(const PlainSender&) = delete;
  PlainSender& operator=(const PlainSender&) = delete;

  void Send(const std::string& path) {
    const int in = open(path.c_str(), O_RDONLY);
    std::size_t size = 0;
    ssize_t n = 0;
    while ((n = read(in, gathered_.data() + size, kRead)) > 0) {
      size += static_cast<std::size_t>(n);
      if (size < kGather) continue;
      SendAll(size);
      size = 0;
    }
    SendAll(size);
    close(in);
  }

  LoopbackLine line;
  Drain caller{line.caller};

 private:
  static constexpr std::size_t kRead = vel::doorio::DisplayChunker::kReadSize;
  static constexpr std::size_t kGather = vel::platform::comm::LineTraffic::kGatherLimit;

  void SendAll(std::size_t size) {
    for (std::size_t done = 0; done < size;) {
      const ssize_t n = send(line.door, gathered_.data() + done, size - done, MSG_DONTWAIT | MSG_NOSIGNAL);
      if (n > 0) {
        done += static_cast<std::size_t>(n);
      } else if (n < 0 && errno == EAGAIN) {
        pollfd room{line.door, POLLOUT, 0};
        poll(&room, 1, -1);
      } else {
        std::abort();
      }
    }
  }

  std::vector<char> gathered_ = std::vector<char>(kGather + kRead);
};

// One sending of the file: the sender's CPU time, the time until the caller
// had all of it, and the TCP segments it took.
struct Sending {
  double cpu_us = 0, wall_us = 0, segments = 0;
  Sending& operator+=(const Sending& other) {
    cpu_us += other.cpu_us, wall_us += other.wall_us, segments += other.segments;
    return *this;
  }
};

template <typename SendFile>
Sending Measure(std::size_t size, int sender_end, const Drain& caller, SendFile send_file) {
  const std::size_t before = caller.received();
  const double segments_before = SegmentsSent(sender_end);
  const ThreadUsage usage_before = ThreadUsage::Now();
  const auto start = Clock::now();
  send_file();
  Sending sending;
  sending.cpu_us = ThreadUsage::Now().cpu_us - usage_before.cpu_us;
  sending.wall_us = std::chrono::duration<double, std::micro>(caller.WaitFor(before + size) - start).count();
  sending.segments = SegmentsSent(sender_end) - segments_before;
  return sending;
}

// Each iteration shows the file through the door and then sends it through
// the floor, so that both see the same machine; the figures are per MB with
// the floor's beside the door's and the ratio of the two. The iteration's
// time also holds the door's flush, which waits until the caller's side has
// acknowledged everything.
void ShowFile1MB(benchmark::State& state) {
  const OneMegabyteFile file;
  LoopbackLine pair;
  Door door(pair.door);
  vel::platform::testing::TempDirectory console_directory;
  if (state.range(0) != 0) door.real->host().consoles.Listen(console_directory.path(), 1);
  Drain caller(pair.caller);
  PlainSender floor;
  Sending shown, plain;
  for (auto _ : state) {
    shown += Measure(file.bytes.size(), pair.door, caller, [&] {
      door.io->ShowFile(file.path);
      door.io->FlushOutput();
    });
    plain += Measure(file.bytes.size(), floor.line.door, floor.caller, [&] { floor.Send(file.path); });
  }
  const double megabytes =
      static_cast<double>(state.iterations()) * static_cast<double>(file.bytes.size()) / (1 << 20);
  state.counters["cpu_ms_per_MB"] = shown.cpu_us / 1e3 / megabytes;
  state.counters["floor_cpu_ms_per_MB"] = plain.cpu_us / 1e3 / megabytes;
  state.counters["cpu_ratio"] = shown.cpu_us / plain.cpu_us;
  state.counters["wall_ms_per_MB"] = shown.wall_us / 1e3 / megabytes;
  state.counters["floor_wall_ms_per_MB"] = plain.wall_us / 1e3 / megabytes;
  state.counters["wall_ratio"] = shown.wall_us / plain.wall_us;
  state.counters["segments_per_MB"] = shown.segments / megabytes;
  state.counters["floor_segments_per_MB"] = plain.segments / megabytes;
}
BENCHMARK(ShowFile1MB)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
