#pragma once
// What the benchmarks of a door on a real socket share: a loopback TCP line
// whose caller's end sends at once (a terminal does), the real host of a
// headless door opened on its door's end, and the latency figures they
// report. Header only: every .cpp in bench/ is a benchmark program.

#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/CommPort.h"
#include "platform/Environment.h"
#include "platform/RealHost.h"
#include "platform/comm/RealConnections.h"
#include "sysop_console/HostConsoles.h"
#include "tests/support/LoopbackTcp.h"

namespace vel::bench {

// The door's end is left as a BBS hands it over, so that the door's own
// socket handling is what is measured; it belongs to the door's line.
struct LoopbackLine {
  platform::testing::LoopbackTcp tcp;
  int door = tcp.door;
  int caller = tcp.caller;
  LoopbackLine() {
    if (door < 0) std::abort();
    tcp.CallerSendsAtOnce();
  }
  ~LoopbackLine() {
    if (caller >= 0) close(caller);
  }
  LoopbackLine(const LoopbackLine&) = delete;
  LoopbackLine& operator=(const LoopbackLine&) = delete;
  void HangUp() {
    close(caller);
    caller = -1;
  }
};

// The real host as the door builds it with no SysOp's terminal (headless),
// its consoles included; speaker null: a silent one.
inline std::unique_ptr<platform::RealHost> MakeHeadlessRealHost(
    std::unique_ptr<platform::Speaker> speaker = nullptr) {
  setenv("VELMORA_CONSOLE", "headless", 1);
  static const platform::ProcessEnvironment env;
  platform::RealHostOptions options;
  options.consoles = sysop_console::MakeHostConsoles;
  return platform::MakeRealHost(std::move(speaker), std::make_unique<platform::comm::RealConnections>(env),
                                options);
}

// The caller's line on `socket`, a telnet one at 38400 bps.
inline platform::ConnectionRequest SocketLine(int socket) {
  platform::ConnectionRequest request;
  request.kind = platform::ConnectionRequest::Kind::kSocket;
  request.socket_handle = socket;
  request.speed = 38400;
  return request;
}

// p50, p99 and the longest of `latencies_us`, and how many there were as
// `count_name`.
inline void ReportLatencies(benchmark::State& state, std::vector<double> latencies_us,
                            const std::string& count_name) {
  std::sort(latencies_us.begin(), latencies_us.end());
  auto at = [&](double q) {
    return latencies_us[static_cast<std::size_t>(q * static_cast<double>(latencies_us.size() - 1))];
  };
  state.counters["p50_us"] = at(0.50);
  state.counters["p99_us"] = at(0.99);
  state.counters["max_us"] = latencies_us.back();
  state.counters[count_name] = static_cast<double>(latencies_us.size());
}

}  // namespace vel::bench
