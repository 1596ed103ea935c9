// DoorIo on a real host and a telnet socket over TCP loopback:
//   IdleKeyWait   CPU time and wake-ups while GetKey waits 10 s for the caller;
//   Echo          one caller byte through GetKey and back with Write (p50, p99);
//                 /1: as the chat echoes it, a colour first and then the byte;
//   ShowFile1MB   a 1 MB ANSI file to the socket, drained by the caller.

#include <arpa/inet.h>
#include <benchmark/benchmark.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "doorio/DoorIo.h"
#include "platform/RealHost.h"
#include "platform/comm/RealConnections.h"

namespace {

using Clock = std::chrono::steady_clock;

struct Ended {};
class ThrowingEnding final : public vel::doorio::SessionEnding {
 public:
  [[noreturn]] void EndSession(int) override { throw Ended{}; }
};

// A connected TCP pair on 127.0.0.1: the door's end and the caller's.
struct LoopbackPair {
  int door = -1;
  int caller = -1;
  LoopbackPair() {
    const int listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address{};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t length = sizeof address;
    bind(listener, reinterpret_cast<sockaddr*>(&address), sizeof address);
    listen(listener, 1);
    getsockname(listener, reinterpret_cast<sockaddr*>(&address), &length);
    caller = socket(AF_INET, SOCK_STREAM, 0);
    connect(caller, reinterpret_cast<sockaddr*>(&address), sizeof address);
    door = accept(listener, nullptr, nullptr);
    close(listener);
    // The caller's terminal sends at once; the door's end is left as a BBS
    // hands it over, so the door's own socket handling is what is measured.
    const int on = 1;
    setsockopt(caller, IPPROTO_TCP, TCP_NODELAY, &on, sizeof on);
  }
  ~LoopbackPair() { close(caller); }  // the door's end belongs to its line
};

// A headless door on the real host with the caller on a telnet socket.
struct Door {
  ThrowingEnding ending;
  std::unique_ptr<vel::platform::RealHost> real;
  std::unique_ptr<vel::doorio::DoorIo> io;
  explicit Door(int socket) {
    setenv("VELMORA_CONSOLE", "headless", 1);
    static const vel::platform::ProcessEnvironment env;
    real = vel::platform::MakeRealHost(nullptr, std::make_unique<vel::platform::comm::RealConnections>(env));
    io = std::make_unique<vel::doorio::DoorIo>(real->host(), ending);
    vel::platform::ConnectionRequest request;
    request.kind = vel::platform::ConnectionRequest::Kind::kSocket;
    request.socket_handle = socket;
    request.speed = 38400;
    if (!io->Open(request, 3600)) std::abort();
  }
};

struct ThreadUsage {
  double cpu_us = 0;
  long wakeups = 0;
  static ThreadUsage Now() {
    rusage usage{};
    getrusage(RUSAGE_THREAD, &usage);
    return {usage.ru_utime.tv_sec * 1e6 + usage.ru_utime.tv_usec + usage.ru_stime.tv_sec * 1e6 +
                usage.ru_stime.tv_usec,
            usage.ru_nvcsw + usage.ru_nivcsw};
  }
};

void IdleKeyWait(benchmark::State& state) {
  LoopbackPair pair;
  Door door(pair.door);
  for (auto _ : state) {
    std::thread caller([&] {
      std::this_thread::sleep_for(std::chrono::seconds(10));
      send(pair.caller, "k", 1, MSG_NOSIGNAL);
    });
    const ThreadUsage before = ThreadUsage::Now();
    const auto start = Clock::now();
    benchmark::DoNotOptimize(door.io->GetKey());
    const double wall_s = std::chrono::duration<double>(Clock::now() - start).count();
    const ThreadUsage after = ThreadUsage::Now();
    caller.join();
    state.counters["wall_s"] = wall_s;
    state.counters["cpu_us"] = after.cpu_us - before.cpu_us;
    // Every return from a block (the byte's arrival included) is a switch.
    state.counters["wakeups"] = static_cast<double>(after.wakeups - before.wakeups);
    state.counters["cpu_percent"] = (after.cpu_us - before.cpu_us) / (wall_s * 1e4);
  }
}
BENCHMARK(IdleKeyWait)->Iterations(1)->Unit(benchmark::kSecond)->UseRealTime();

void Echo(benchmark::State& state) {
  constexpr int kRoundTrips = 20000;
  const bool coloured = state.range(0) != 0;
  static constexpr char kStop = 1;
  LoopbackPair pair;
  Door door(pair.door);
  std::atomic<bool> stop{false};
  std::thread echo([&] {
    try {
      while (!stop) {
        const std::uint8_t key = door.io->GetKey();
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
  std::sort(latencies_us.begin(), latencies_us.end());
  auto at = [&](double q) { return latencies_us[static_cast<std::size_t>(q * (latencies_us.size() - 1))]; };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = latencies_us.back();
  state.counters["round_trips"] = static_cast<double>(latencies_us.size());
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

void ShowFile1MB(benchmark::State& state) {
  const std::string path = "/tmp/velmora-bench-" + std::to_string(getpid()) + ".ans";
  const std::string file = AnsiFile(1 << 20);
  std::ofstream(path, std::ios::binary).write(file.data(), static_cast<std::streamsize>(file.size()));
  LoopbackPair pair;
  Door door(pair.door);
  std::atomic<std::size_t> received{0};
  std::atomic<bool> stop{false};
  std::thread caller([&] {
    char buffer[65536];
    while (!stop) {
      const ssize_t n = recv(pair.caller, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      received += static_cast<std::size_t>(n);
    }
  });
  for (auto _ : state) {
    const std::size_t before = received;
    door.io->ShowFile(path);
    door.io->FlushOutput();
    while (received - before < file.size()) std::this_thread::yield();
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * file.size()));
  stop = true;
  shutdown(pair.caller, SHUT_RD);
  caller.join();
  unlink(path.c_str());
}
BENCHMARK(ShowFile1MB)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
