// Eight BBS nodes, as eight processes, post to one Hudson base and one JAM
// base at the same time, or create a new Hudson base together; afterwards the
// bases must be exactly what the messages make, as another program reads them.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <set>
#include <thread>
#include <vector>

#include "msgbase/BaseReader.h"
#include "msgbase/ConcurrentMessages.h"
#include "msgbase/HudsonWriter.h"
#include "msgbase/MessageWriter.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/RealClock.h"
#include "platform/VirtualClock.h"
#include "platform/testing/TempDirectory.h"
#include "tests/support/FileContents.h"
#include "tests/support/HeadlessProgram.h"
#include "tests/support/WaitUntil.h"

namespace vel::msgbase::testing {
namespace {

constexpr int kTotal = kConcurrentWriters * kMessagesPerWriter;
// A writer's whole run, every message synced to disk on a loaded machine.
constexpr std::int64_t kWriterLimitMs = 120'000;

// (writer, message) from a subject "Message w/i"; nothing for any other text.
std::optional<std::pair<int, int>> SenderOf(const std::string& subject) {
  int writer = -1;
  int message = -1;
  if (std::sscanf(subject.c_str(), "Message %d/%d", &writer, &message) != 2) return std::nullopt;
  if (writer < 0 || writer >= kConcurrentWriters || message < 0 || message >= kMessagesPerWriter) {
    return std::nullopt;
  }
  return std::make_pair(writer, message);
}

// Every range [first, first + length) of the list, sorted, follows the one
// before without gap or overlap and the last ends at `end`.
void ExpectRangesTile(std::vector<std::pair<std::uint64_t, std::uint64_t>> ranges, std::uint64_t end) {
  std::sort(ranges.begin(), ranges.end());
  std::uint64_t next = 0;
  for (const auto& [first, length] : ranges) {
    ASSERT_EQ(first, next) << "a gap or an overlap before " << first;
    next = first + length;
  }
  EXPECT_EQ(next, end);
}

void CheckHudson(const HudsonBase& base, int per_writer = kMessagesPerWriter) {
  const int total = kConcurrentWriters * per_writer;
  EXPECT_EQ(base.lowest, 1);
  EXPECT_EQ(base.highest, total);
  EXPECT_EQ(base.total, total);
  for (int board = 0; board < 200; ++board) {
    EXPECT_EQ(base.board_counts[board], board < kConcurrentWriters ? per_writer : 0) << board + 1;
  }
  ASSERT_EQ(base.header_records, std::size_t(total));
  ASSERT_EQ(base.index_records, std::size_t(total));
  ASSERT_EQ(base.to_index_records, std::size_t(total));
  std::set<std::pair<int, int>> seen;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> blocks;
  for (std::size_t n = 0; n < base.messages.size(); ++n) {
    const HudsonMessage& m = base.messages[n];
    SCOPED_TRACE("Hudson record " + std::to_string(n));
    EXPECT_EQ(m.number, n + 1);
    EXPECT_EQ(m.index_number, m.number);
    EXPECT_EQ(m.index_board, m.board);
    EXPECT_EQ(m.to_index, m.to);
    const auto sender = SenderOf(m.subject);
    ASSERT_TRUE(sender) << m.subject;
    EXPECT_TRUE(seen.insert(*sender).second) << m.subject << " twice";
    EXPECT_EQ(m.board, sender->first + 1);
    EXPECT_EQ(m.to, ConcurrentTo(sender->first));
    EXPECT_EQ(m.text, ConcurrentText(sender->first, sender->second));
    blocks.emplace_back(m.first_block, m.block_count);
  }
  EXPECT_EQ(seen.size(), std::size_t(total));
  ExpectRangesTile(blocks, base.text_blocks);
}

void CheckJam(const JamBase& base) {
  EXPECT_EQ(base.active, std::uint32_t(kTotal));
  EXPECT_EQ(base.mod_counter, std::uint32_t(kTotal));
  ASSERT_EQ(base.index.size(), std::size_t(kTotal));
  ASSERT_EQ(base.messages.size(), std::size_t(kTotal));
  std::set<std::pair<int, int>> seen;
  std::vector<std::pair<std::uint64_t, std::uint64_t>> texts;
  for (std::size_t n = 0; n < base.messages.size(); ++n) {
    const JamMessage& m = base.messages[n];
    SCOPED_TRACE("JAM message " + std::to_string(n));
    EXPECT_EQ(m.number, base.base_number + n);
    EXPECT_EQ(base.index[n].header_offset, m.header_offset);
    std::string to = m.Subfield(3);
    std::transform(to.begin(), to.end(), to.begin(), [](char ch) { return std::tolower(ch); });
    EXPECT_EQ(base.index[n].to_crc, JamCrc(to));
    const auto sender = SenderOf(m.Subfield(6));
    ASSERT_TRUE(sender) << m.Subfield(6);
    EXPECT_TRUE(seen.insert(*sender).second) << m.Subfield(6) << " twice";
    EXPECT_EQ(m.Subfield(3), ConcurrentTo(sender->first));
    EXPECT_EQ(m.text, ConcurrentText(sender->first, sender->second));
    texts.emplace_back(m.text_offset, m.text_len);
  }
  EXPECT_EQ(seen.size(), std::size_t(kTotal));
  ExpectRangesTile(texts, base.text_size);
}

// The real clock, counting the pauses of a writer that waits for a lock.
class PauseCountingClock final : public platform::Clock {
 public:
  std::int64_t MonotonicMs() const override { return real_.MonotonicMs(); }
  platform::LocalTime Now() const override { return real_.Now(); }
  void SleepMs(std::int64_t ms) override {
    ++pauses_;
    real_.SleepMs(ms);
  }
  int pauses() const { return pauses_; }

 private:
  platform::RealClock real_;
  std::atomic<int> pauses_{0};
};

// Runs the eight writer processes at once and waits for all of them; what a
// writer says on failing is kept apart from the bases' directory.
void RunWriters(const std::string& dir, const std::string& hudson_dir, const std::string& jam_base,
                const std::vector<std::string>& extra_args = {}) {
  platform::testing::TempDirectory logs;
  std::vector<std::unique_ptr<platform::testing::HeadlessProgram>> nodes;
  for (int writer = 0; writer < kConcurrentWriters; ++writer) {
    std::vector<std::string> args{dir, hudson_dir + "/", jam_base, std::to_string(writer)};
    args.insert(args.end(), extra_args.begin(), extra_args.end());
    nodes.push_back(std::make_unique<platform::testing::HeadlessProgram>(
        platform::testing::HeadlessLaunch{.program = VELMORA_CONCURRENT_WRITER,
                                          .args = args,
                                          .output = logs.path() + "/writer" + std::to_string(writer)}));
  }
  for (int writer = 0; writer < kConcurrentWriters; ++writer) {
    EXPECT_EQ(nodes[writer]->WaitForExit(kWriterLimitMs), 0)
        << writer << ": "
        << platform::testing::ReadFileText(logs.path() + "/writer" + std::to_string(writer));
  }
}

// No node finds half a base while another creates it, and none loses its
// messages; a few rounds, since the moment of creation is short, each with
// a base of its own and all at once.
TEST(ConcurrentWriters, EightNodesCreatingANewHudsonBaseLoseNothing) {
  constexpr int kRounds = 6;
  constexpr int kPerWriter = 5;
  platform::testing::TempDirectory dir;
  std::vector<std::thread> rounds;
  for (int round = 0; round < kRounds; ++round) {
    rounds.emplace_back([&dir, round] {
      SCOPED_TRACE("round " + std::to_string(round));
      const std::string hudson_dir = dir.path() + "/hudson" + std::to_string(round);
      std::filesystem::create_directory(hudson_dir);
      RunWriters(dir.path(), hudson_dir, "-", {std::to_string(kPerWriter)});
      const auto hudson = ReadHudsonBase(hudson_dir);
      ASSERT_TRUE(hudson);
      CheckHudson(*hudson, kPerWriter);
    });
  }
  for (std::thread& round : rounds) round.join();
}

// A message editor in another process holds byte 407 of MSGINFO.BBS (byte
// 406 is RemoteAccess's): the writer waits for it, gives up after its
// attempts without writing, and posts once the editor lets go, also when
// that happens while it waits.
TEST(ConcurrentWriters, HudsonWriterWaitsForAnotherProgramHoldingByte407) {
  platform::testing::TempDirectory dir;
  platform::MapEnvironment env;
  platform::FileSystem files(dir.path(), env, platform::kNoTermination);
  const auto post = [](HudsonWriter& writer, const std::string& text) {
    writer.StartMessage();
    writer.AddLine(text);
    writer.SetTo("Sysop");
    return writer.WriteMessage();
  };
  platform::VirtualClock virtual_clock;
  HudsonWriter writer(files, virtual_clock);
  writer.SetBasePath("001" + dir.path());
  ASSERT_EQ(writer.OpenBase(), 0);
  ASSERT_EQ(post(writer, "one"), 0);
  PauseCountingClock waiting_clock;
  HudsonWriter waiting(files, waiting_clock);
  waiting.SetBasePath("001" + dir.path());
  ASSERT_EQ(waiting.OpenBase(), 0);

  const std::string ready = dir.path() + "/ready";
  const std::string command =
      std::string("'") + VELMORA_LOCK_HOLDER + "' '" + dir.path() + "/msginfo.bbs' 407 '" + ready + "'";
  FILE* holder = ::popen(command.c_str(), "w");
  ASSERT_NE(holder, nullptr);
  ASSERT_TRUE(platform::testing::WaitUntil([&] { return std::filesystem::exists(ready); }));

  const std::int64_t start_ms = virtual_clock.MonotonicMs();
  EXPECT_EQ(post(writer, "refused"), status::kLockFailed);
  EXPECT_EQ(virtual_clock.MonotonicMs() - start_ms, 149 * 100);
  EXPECT_EQ(ReadHudsonBase(dir.path())->messages.size(), 1u);

  int waited_status = -1;
  std::thread node([&] { waited_status = post(waiting, "two"); });
  // It has found the byte held and waits for it.
  EXPECT_TRUE(platform::testing::WaitUntil([&] { return waiting_clock.pauses() > 0; }));
  EXPECT_EQ(ReadHudsonBase(dir.path())->messages.size(), 1u);
  std::fputs("\n", holder);
  EXPECT_EQ(::pclose(holder), 0);
  node.join();
  EXPECT_EQ(waited_status, 0);
  const auto after = ReadHudsonBase(dir.path());
  ASSERT_EQ(after->messages.size(), 2u);
  EXPECT_EQ(after->messages[1].text, "two\r");
}

TEST(ConcurrentWriters, EightNodesPostToOneHudsonAndOneJamBaseAtOnce) {
  platform::testing::TempDirectory dir;
  const std::string hudson_dir = dir.path() + "/hudson";
  const std::string jam_dir = dir.path() + "/jam";
  std::filesystem::create_directory(hudson_dir);
  std::filesystem::create_directory(jam_dir);
  CreateJamBase(jam_dir, "sysop", 1);
  {
    // The base exists before the nodes start, as on a running BBS.
    platform::MapEnvironment env;
    platform::FileSystem files(dir.path(), env, platform::kNoTermination);
    platform::VirtualClock clock;
    HudsonWriter creator(files, clock);
    creator.SetBasePath("001" + hudson_dir);
    ASSERT_EQ(creator.OpenBase(), 0);
  }

  RunWriters(dir.path(), hudson_dir, jam_dir + "/SYSOP");

  const auto hudson = ReadHudsonBase(hudson_dir);
  ASSERT_TRUE(hudson);
  CheckHudson(*hudson);
  const auto jam = ReadJamBase(jam_dir, "sysop");
  ASSERT_TRUE(jam);
  CheckJam(*jam);
  // No spill file is left behind.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir.path()), {}), 2);
}

}  // namespace
}  // namespace vel::msgbase::testing
