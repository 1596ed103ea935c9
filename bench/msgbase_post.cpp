// The cost of posting one message (open the base, build the message, write
// it, close) into an empty base and into a base that already holds many
// messages. The writer never scans the base (it checks only the last
// message of the base, and the JAM headers after the last live index
// record), so both should cost the same.
// Hudson numbers are 16 bits, so its full base holds 60,000 messages; the
// JAM one holds 100,000.

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>

#include "SysopJamBase.h"
#include "msgbase/HudsonWriter.h"
#include "msgbase/JamWriter.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/RealClock.h"
#include "platform/testing/TempDirectory.h"

namespace vel::msgbase {
namespace {

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

template <class Layout, class Record>
void AppendRecord(std::vector<std::uint8_t>& bytes, const Record& record) {
  const auto encoded = EncodeAs<Layout>(record);
  bytes.insert(bytes.end(), encoded.begin(), encoded.end());
}

// A base of `count` one-block messages on board 1.
void FillHudson(const std::string& dir, int count) {
  hudson::MsgInfo info;
  info.lowest = 1;
  info.highest = static_cast<std::uint16_t>(count);
  info.total = static_cast<std::uint16_t>(count);
  info.board_counts[0] = static_cast<std::uint16_t>(count);
  std::vector<std::uint8_t> headers, index, to_index, text;
  for (int n = 0; n < count; ++n) {
    hudson::MsgHeader header;
    header.number = static_cast<std::uint16_t>(n + 1);
    header.first_block = static_cast<std::uint16_t>(n);
    header.block_count = 1;
    header.board = 1;
    header.who_to = "Sysop";
    AppendRecord<hudson::MsgHeaderLayout>(headers, header);
    AppendRecord<hudson::MsgIndexLayout>(index, hudson::MsgIndex{header.number, 1});
    AppendRecord<hudson::MsgToIndexLayout>(to_index, hudson::MsgToIndex{header.who_to});
    std::vector<std::uint8_t> block(hudson::kBlockSize, 'x');
    block[0] = 255;
    text.insert(text.end(), block.begin(), block.end());
  }
  const auto info_bytes = EncodeAs<hudson::MsgInfoLayout>(info);
  WriteBytes(dir + "/msginfo.bbs", {info_bytes.begin(), info_bytes.end()});
  WriteBytes(dir + "/msghdr.bbs", headers);
  WriteBytes(dir + "/msgidx.bbs", index);
  WriteBytes(dir + "/msgtoidx.bbs", to_index);
  WriteBytes(dir + "/msgtxt.bbs", text);
}

void PostOne(MessageWriter& writer, benchmark::State& state) {
  if (writer.OpenBase() != 0) state.SkipWithError("the base did not open");
  writer.StartMessage();
  writer.AddKludge("\x01PID: Velmora v3.80");
  for (int line = 0; line < 8; ++line)
    writer.AddLine("A line of a message to the SysOp, some sixty characters long.");
  writer.SetFrom("John Doe");
  writer.SetTo("Sysop");
  writer.SetSubject("Please call me back");
  writer.SetDate("06-01-98");
  writer.SetTime("12:00:00");
  writer.SetLocal(true);
  if (writer.WriteMessage() != 0) state.SkipWithError("the message was not written");
  writer.CloseBase();
}

void BM_PostHudson(benchmark::State& state) {
  platform::testing::TempDirectory dir;
  FillHudson(dir.path(), static_cast<int>(state.range(0)));
  platform::ProcessEnvironment env;
  platform::FileSystem files(dir.path(), env, platform::kNoTermination);
  platform::RealClock clock;
  HudsonWriter writer(files, clock);
  writer.SetBasePath("001" + dir.path());
  for (auto _ : state) PostOne(writer, state);
  state.counters["messages_in_base"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PostHudson)->Arg(0)->Arg(60000)->Iterations(400)->Unit(benchmark::kMicrosecond);

void BM_PostJam(benchmark::State& state) {
  platform::testing::TempDirectory dir;
  bench::CreateSysopJamBase(dir.path());
  platform::ProcessEnvironment env;
  platform::FileSystem files(dir.path(), env, platform::kNoTermination);
  platform::RealClock clock;
  JamWriter writer(files, clock);
  writer.SetBasePath(dir.path() + "/sysop");
  for (std::int64_t n = 0; n < state.range(0); ++n) PostOne(writer, state);
  for (auto _ : state) PostOne(writer, state);
  state.counters["messages_in_base"] = static_cast<double>(state.range(0));
}
BENCHMARK(BM_PostJam)->Arg(0)->Arg(100000)->Iterations(2000)->Unit(benchmark::kMicrosecond);

}  // namespace
}  // namespace vel::msgbase

BENCHMARK_MAIN();
