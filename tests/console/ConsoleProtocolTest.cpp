#include <gtest/gtest.h>

#include "platform/console/ConsoleProtocol.h"

namespace vel::platform::console {
namespace {

TEST(ConsoleProtocol, FramesArriveWholeHoweverTheStreamIsCut) {
  std::vector<std::uint8_t> stream;
  HelloInfo hello;
  hello.node = 3;
  hello.page_waiting = true;
  hello.caller_name = "Jane Doe";
  AppendFrame(stream, FrameType::kHello, EncodeHello(hello));
  const std::vector<std::uint8_t> keys{0, 59, 'a'};
  AppendFrame(stream, FrameType::kKeys, keys);
  AppendFrame(stream, FrameType::kDetach, {});

  for (std::size_t piece = 1; piece <= stream.size(); ++piece) {
    SCOPED_TRACE(piece);
    FrameReader reader;
    std::vector<Frame> frames;
    for (std::size_t at = 0; at < stream.size(); at += piece) {
      ASSERT_TRUE(reader.Feed(std::span(stream).subspan(at, std::min(piece, stream.size() - at))));
      while (auto frame = reader.Next()) frames.push_back(*frame);
    }
    ASSERT_EQ(frames.size(), 3u);
    const auto decoded = DecodeHello(frames[0].payload);
    ASSERT_TRUE(decoded);
    EXPECT_EQ(decoded->node, 3);
    EXPECT_TRUE(decoded->page_waiting);
    EXPECT_FALSE(decoded->has_keyboard);
    EXPECT_EQ(decoded->caller_name, "Jane Doe");
    EXPECT_EQ(frames[1].type, FrameType::kKeys);
    EXPECT_EQ(frames[1].payload, keys);
    EXPECT_EQ(frames[2].type, FrameType::kDetach);
    EXPECT_TRUE(frames[2].payload.empty());
  }
}

TEST(ConsoleProtocol, AnUnknownFrameTypeMakesTheStreamGarbled) {
  FrameReader reader;
  const std::uint8_t junk[] = {'Z', 1, 0, 'x', 'k', 0, 0};
  EXPECT_TRUE(reader.Feed(junk));
  EXPECT_FALSE(reader.Next());
  EXPECT_FALSE(reader.Feed({}));
  EXPECT_FALSE(reader.Next());
}

TEST(ConsoleProtocol, ShortPayloadsDecodeToNothing) {
  const std::uint8_t one[] = {1};
  EXPECT_FALSE(DecodeHello(one));
  EXPECT_FALSE(DecodeVersion(one));
  EXPECT_EQ(DecodeVersion(EncodeVersion()), kConsoleProtocolVersion);
}

}  // namespace
}  // namespace vel::platform::console
