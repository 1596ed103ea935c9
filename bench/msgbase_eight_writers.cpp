// Eight nodes appending to one base at once: messages per second for each
// format. Every node has its own writer and its own open files, so the nodes
// meet only at the base lock, as separate processes would; a node that finds
// the lock taken waits 100 ms before it tries again.

#include <benchmark/benchmark.h>

#include <atomic>
#include <thread>

#include "SysopJamBase.h"
#include "msgbase/HudsonWriter.h"
#include "msgbase/JamWriter.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/RealClock.h"
#include "platform/testing/TempDirectory.h"

namespace vel::msgbase {
namespace {

// The number of threads that each iteration starts, one per node.
constexpr int kNodes = 8;
constexpr int kMessagesPerNode = 100;

// Opens the base, writes kMessagesPerNode messages and closes it, all through objects of this
// thread's own; failures alone is changed by several threads, hence atomic.
template <class Writer>
void Node(const std::string& dir, const std::string& base_path, std::atomic<int>& failures) {
  platform::ProcessEnvironment env;
  platform::FileSystem files(dir, env, platform::kNoTermination);
  platform::RealClock clock;
  Writer writer(files, clock);
  writer.SetBasePath(base_path);
  if (writer.OpenBase() != 0) {
    // A node that cannot open the base writes none of its messages, yet counts as one failure.
    ++failures;
    return;
  }
  for (int message = 0; message < kMessagesPerNode; ++message) {
    writer.StartMessage();
    // The hex escape ends at P, which is no hex digit; a text starting with A to F would be
    // swallowed into it.
    writer.AddKludge("\x01PID: Velmora v3.80");
    for (int line = 0; line < 8; ++line)
      writer.AddLine("A line of a message to the SysOp, some sixty characters.");
    writer.SetTo("Sysop");
    writer.SetFrom("Node");
    writer.SetSubject("Concurrent");
    writer.SetLocal(true);
    if (writer.WriteMessage() != 0) ++failures;
  }
  writer.CloseBase();
}

// jam must agree with Writer, as it picks how the base is made and the form of its path.
template <class Writer>
void RunNodes(benchmark::State& state, bool jam) {
  std::int64_t messages = 0;
  for (auto _ : state) {
    state.PauseTiming();
    platform::testing::TempDirectory dir;
    if (jam) bench::CreateSysopJamBase(dir.path());
    const std::string base_path = jam ? dir.path() + "/sysop" : "001" + dir.path();
    // The Hudson base is opened once here, before the threads start and while the timing is
    // paused.
    if (!jam) {
      platform::ProcessEnvironment env;
      platform::FileSystem files(dir.path(), env, platform::kNoTermination);
      platform::RealClock clock;
      HudsonWriter creator(files, clock);
      creator.SetBasePath(base_path);
      creator.OpenBase();
    }
    std::atomic<int> failures = 0;
    state.ResumeTiming();
    std::vector<std::thread> nodes;
    for (int node = 0; node < kNodes; ++node) {
      // The lambda borrows dir, base_path and failures, which live for one iteration, so the joins
      // below must finish before it ends.
      nodes.emplace_back([&] { Node<Writer>(dir.path(), base_path, failures); });
    }
    for (std::thread& node : nodes) node.join();
    if (failures != 0) state.SkipWithError("a message was not written");
    // Adds 8 * 100 = 800 per iteration, 2,400 over the three.
    messages += kNodes * kMessagesPerNode;
  }
  state.counters["messages_per_s"] =
      benchmark::Counter(static_cast<double>(messages), benchmark::Counter::kIsRate);
}

void BM_EightNodesHudson(benchmark::State& state) { RunNodes<HudsonWriter>(state, false); }
void BM_EightNodesJam(benchmark::State& state) { RunNodes<JamWriter>(state, true); }
// Wall time is used because the work runs in the nodes' threads while this one mostly waits in
// join.
BENCHMARK(BM_EightNodesHudson)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_EightNodesJam)->Iterations(3)->UseRealTime()->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace vel::msgbase

BENCHMARK_MAIN();
