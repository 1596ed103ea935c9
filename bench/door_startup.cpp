// The built door as a BBS runs it, one process per caller, headless on a
// socket, each figure beside the plain floor (this program run again to write
// one byte and then read until the hang-up) in the same run:
//   FirstByteAfterExec   from fork to the first byte at the caller (p50 of
//                        rounds that alternate door and floor), and the ratio;
//   IdleDoor             once the door has drawn its first screen and waits
//                        for the caller: its private memory (smaps_rollup
//                        Private_Clean + Private_Dirty, and the dirty part
//                        alone) and its wake-ups over 2 s, against the
//                        floor's while it waits. /0 VELMORA_SOUND=none,
//                        /1 unset (auto, the default).
// With VELMORA_BENCH_EARLIER_DOOR naming another build of the door, that door
// is measured in the same rounds too ("earlier_..."), for a change's figures
// before and after beside the one floor.

#include <benchmark/benchmark.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "DoorProcess.h"

namespace {

using vel::bench::NodeDirectory;
using vel::bench::Program;
using Steady = std::chrono::steady_clock;

constexpr int kSettledMs = 300;
constexpr int kFirstByteLimitMs = 10'000;

struct Started {
  pid_t pid = -1;
  int caller = -1;
  double first_byte_ms = -1;
};

Started Start(Program program, const NodeDirectory& node, const std::string& sound = "none") {
  int pair[2];
  if (socketpair(AF_UNIX, SOCK_STREAM, 0, pair) != 0) std::abort();
  Started started;
  started.caller = pair[1];
  const auto start = Steady::now();
  started.pid = vel::bench::StartProgram(program, node, pair[0], pair[1], sound);
  pollfd p{started.caller, POLLIN, 0};
  if (poll(&p, 1, kFirstByteLimitMs) == 1) {
    started.first_byte_ms = std::chrono::duration<double, std::milli>(Steady::now() - start).count();
  }
  return started;
}

void HangUp(Started& started) {
  close(started.caller);
  int status = 0;
  waitpid(started.pid, &status, 0);
}

double Median(std::vector<double> values) {
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

// The programs a run measures, the earlier door only when one is named.
std::vector<Program> Measured() {
  std::vector<Program> programs{Program::kDoor, Program::kPlainFloor};
  if (vel::bench::EarlierDoor()) programs.push_back(Program::kEarlierDoor);
  for (Program program : programs) vel::bench::WriteBackProgram(program);
  return programs;
}

void FirstByteAfterExec(benchmark::State& state) {
  constexpr int kRounds = 15;
  const NodeDirectory node;
  const auto programs = Measured();
  std::map<Program, std::vector<double>> ms;
  for (auto _ : state) {
    for (int i = 0; i < kRounds; ++i) {
      for (Program program : programs) {
        Started started = Start(program, node);
        ms[program].push_back(started.first_byte_ms);
        HangUp(started);
      }
    }
  }
  const double floor_ms = Median(ms[Program::kPlainFloor]);
  state.counters["door_p50_ms"] = Median(ms[Program::kDoor]);
  state.counters["floor_p50_ms"] = floor_ms;
  state.counters["ratio"] = Median(ms[Program::kDoor]) / floor_ms;
  if (ms.count(Program::kEarlierDoor) != 0) {
    state.counters["earlier_p50_ms"] = Median(ms[Program::kEarlierDoor]);
    state.counters["earlier_ratio"] = Median(ms[Program::kEarlierDoor]) / floor_ms;
  }
}
BENCHMARK(FirstByteAfterExec)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

long VoluntarySwitches(pid_t pid) {
  std::ifstream status("/proc/" + std::to_string(pid) + "/status");
  std::string line;
  while (std::getline(status, line)) {
    if (line.rfind("voluntary_ctxt_switches:", 0) == 0) return std::atol(line.c_str() + line.find(':') + 1);
  }
  return -1;
}

struct Idle {
  long private_kb = 0;
  long private_dirty_kb = 0;
  double wakeups = 0;
  std::string largest;  // the mappings that hold the most dirty memory
};

Idle MeasureIdle(Program program, const NodeDirectory& node, const std::string& sound) {
  Started started = Start(program, node, sound);
  vel::bench::ReadUntilQuiet(started.caller, kSettledMs);
  const auto memory = vel::bench::MemoryRollup(started.pid);
  Idle idle;
  const auto dirty = vel::bench::DirtyByMapping(started.pid);
  for (std::size_t i = 0; i < dirty.size() && i < 5; ++i) {
    idle.largest += " " + dirty[i].first + "=" + std::to_string(dirty[i].second) + "kB";
  }
  const long before = VoluntarySwitches(started.pid);
  std::this_thread::sleep_for(std::chrono::seconds(2));
  idle.wakeups = static_cast<double>(VoluntarySwitches(started.pid) - before);
  idle.private_kb = memory.at("Private_Clean") + memory.at("Private_Dirty");
  idle.private_dirty_kb = memory.at("Private_Dirty");
  HangUp(started);
  return idle;
}

void IdleDoor(benchmark::State& state) {
  const std::string sound = state.range(0) != 0 ? "" : "none";
  const NodeDirectory node;
  const auto programs = Measured();
  Idle door, floor, earlier;
  for (auto _ : state) {
    door = MeasureIdle(Program::kDoor, node, sound);
    floor = MeasureIdle(Program::kPlainFloor, node, sound);
    if (programs.size() > 2) earlier = MeasureIdle(Program::kEarlierDoor, node, sound);
  }
  if (programs.size() > 2) {
    state.counters["earlier_private_kb"] = static_cast<double>(earlier.private_kb);
    state.counters["earlier_private_dirty_kb"] = static_cast<double>(earlier.private_dirty_kb);
    state.counters["earlier_dirty_ratio"] =
        static_cast<double>(earlier.private_dirty_kb) / static_cast<double>(floor.private_dirty_kb);
  }
  state.counters["dirty_ratio"] =
      static_cast<double>(door.private_dirty_kb) / static_cast<double>(floor.private_dirty_kb);
  state.counters["door_private_kb"] = static_cast<double>(door.private_kb);
  state.counters["door_private_dirty_kb"] = static_cast<double>(door.private_dirty_kb);
  state.counters["floor_private_kb"] = static_cast<double>(floor.private_kb);
  state.counters["floor_private_dirty_kb"] = static_cast<double>(floor.private_dirty_kb);
  state.counters["private_ratio"] =
      static_cast<double>(door.private_kb) / static_cast<double>(floor.private_kb);
  state.counters["door_wakeups_2s"] = door.wakeups;
  state.counters["floor_wakeups_2s"] = floor.wakeups;
  state.SetLabel("door's dirty:" + door.largest);
}
BENCHMARK(IdleDoor)->Arg(0)->Arg(1)->Iterations(1)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  if (const auto floor_exit = vel::bench::RunPlainFloorIfAsked(argc, argv)) return *floor_exit;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
