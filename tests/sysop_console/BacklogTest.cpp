#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "sysop_console/Backlog.h"

namespace vel::sysop_console {
namespace {

std::vector<std::uint8_t> Bytes(std::size_t n, std::uint8_t value) {
  return std::vector<std::uint8_t>(n, value);
}

// What a console that took `sent` bytes and then all that is left would
// read: whole frames only, whatever was cut or dropped.
struct Case {
  const char* name;
  std::vector<std::size_t> payloads;  // one Keys frame each
  std::size_t sent;                   // bytes the socket took before the drop (or none)
  bool drop;
  std::size_t frames_read;  // whole frames the console ends up with
  std::size_t left;         // bytes still owed after the drop
};

TEST(Backlog, ADroppedBacklogKeepsTheFrameBegunAndTheStreamWhole) {
  const Case cases[] = {
      {"nothing sent: all goes", {10, 20}, 0, true, 0, 0},
      {"half the first frame sent: its rest stays", {10, 20}, 5, true, 1, 8},
      {"the first frame sent whole: the rest goes", {10, 20}, 13, true, 1, 0},
      {"into the second frame: its rest stays", {10, 20}, 14, true, 2, 22},
      {"a header cut: its frame stays", {10, 20}, 1, true, 1, 12},
      {"no drop: everything arrives", {10, 20, 0}, 7, false, 3, 3 + 10 + 3 + 20 + 3 - 7},
      // Past the compaction point the front is taken off only by whole frames.
      {"a long backlog cut deep in a frame", {40000, 40000}, 30000, true, 1, 40003 - 30000},
      {"a long backlog sent past its first frame", {40000, 40000}, 50000, true, 2, 80006 - 50000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Backlog backlog;
    std::vector<std::uint8_t> stream;
    for (std::size_t i = 0; i < c.payloads.size(); ++i) {
      const auto payload = Bytes(c.payloads[i], static_cast<std::uint8_t>('a' + i));
      backlog.Append(FrameType::kKeys, payload);
    }
    const auto first = backlog.Unsent();
    stream.insert(stream.end(), first.begin(), first.begin() + static_cast<std::ptrdiff_t>(c.sent));
    backlog.Sent(c.sent);
    if (c.drop) backlog.Drop();
    EXPECT_EQ(backlog.size(), c.left);
    const auto rest = backlog.Unsent();
    stream.insert(stream.end(), rest.begin(), rest.end());
    backlog.Sent(rest.size());
    EXPECT_TRUE(backlog.empty());

    FrameReader reader;
    ASSERT_TRUE(reader.Feed(stream));
    std::size_t read = 0;
    while (auto frame = reader.Next()) {
      ASSERT_LT(read, c.payloads.size());
      EXPECT_EQ(frame->type, FrameType::kKeys);
      EXPECT_EQ(frame->payload, Bytes(c.payloads[read], static_cast<std::uint8_t>('a' + read)));
      ++read;
    }
    EXPECT_EQ(read, c.frames_read);
    EXPECT_TRUE(reader.Feed({})) << "nothing left over half a frame";
  }
}

// A backlog refilled after it was sent in pieces still starts at a frame.
TEST(Backlog, SendsInPiecesAndAppendsBetweenThemKeepTheOrder) {
  Backlog backlog;
  std::vector<std::uint8_t> stream;
  FrameReader reader;
  std::size_t expected = 0;
  for (int round = 0; round < 200; ++round) {
    backlog.Append(FrameType::kShellOutput,
                   Bytes(static_cast<std::size_t>(100 + round * 37 % 900), static_cast<std::uint8_t>(round)));
    ++expected;
    const std::size_t piece =
        std::min<std::size_t>(backlog.size(), static_cast<std::size_t>(1 + round * 131 % 1500));
    const auto unsent = backlog.Unsent();
    ASSERT_TRUE(reader.Feed(unsent.first(piece)));
    backlog.Sent(piece);
  }
  ASSERT_TRUE(reader.Feed(backlog.Unsent()));
  backlog.Sent(backlog.size());
  std::size_t read = 0;
  while (auto frame = reader.Next()) {
    EXPECT_EQ(frame->payload, Bytes(static_cast<std::size_t>(100 + static_cast<int>(read) * 37 % 900),
                                    static_cast<std::uint8_t>(read)));
    ++read;
  }
  EXPECT_EQ(read, expected);
}

}  // namespace
}  // namespace vel::sysop_console
