/*
 * Checks the console's wire format by encoding values, passing the bytes through the reader or
 * straight to a decoder, and comparing what comes out. Frames are appended to one byte vector, fed
 * to a FrameReader, drained with Next until it yields nothing, and only then are their payloads
 * decoded. Malformed input must show up as an empty result or a false return.
 */
#include <gtest/gtest.h>

#include "sysop_console/ConsoleProtocol.h"

namespace vel::platform::console_test {
namespace {

using namespace ::vel::sysop_console;

TEST(ConsoleProtocol, FramesArriveWholeHoweverTheStreamIsCut) {
  std::vector<std::uint8_t> stream;
  HelloInfo hello;
  hello.node = 3;
  hello.page_waiting = true;
  hello.shell_running = true;
  hello.caller_name = "Jane Doe";
  AppendFrame(stream, FrameType::kHello, EncodeHello(hello));
  // The leading zero byte shows that a payload may hold zeros and is not cut at the first one.
  const std::vector<std::uint8_t> keys{0, 59, 'a'};
  AppendFrame(stream, FrameType::kKeys, keys);
  AppendFrame(stream, FrameType::kDetach, {});

  // Piece 1 feeds single bytes and the last round feeds the whole stream at once, so each frame
  // boundary is crossed in many ways. Each round needs a fresh reader, as it keeps partial frames
  // between feeds.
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
    // Never set above, so it must stay false between two flags that are true.
    EXPECT_FALSE(decoded->has_keyboard);
    EXPECT_TRUE(decoded->shell_running);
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
  // Feed still accepts these bytes; the bad type is found by Next. From then on even an empty Feed
  // returns false.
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

// A console's terminal: its size reaches the program's pseudo-terminal and
// its name the program's TERM, so only a plain name is taken.
TEST(ConsoleProtocol, ATerminalFrameCarriesSizeAndAPlainTermName) {
  struct Case {
    const char* name;
    std::vector<std::uint8_t> payload;
    std::optional<TerminalInfo> expected;
  };
  const auto frame = [](std::uint16_t rows, std::uint16_t columns, std::string term) {
    return EncodeTerminal(TerminalInfo{rows, columns, std::move(term)});
  };
  const std::vector<Case> cases = {
      {"size and name", frame(30, 100, "xterm-256color"), TerminalInfo{30, 100, "xterm-256color"}},
      {"no name", frame(25, 80, ""), TerminalInfo{25, 80, ""}},
      {"a name with a blank is dropped", frame(25, 80, "x y"), TerminalInfo{25, 80, ""}},
      {"a name with = or a control is dropped", frame(25, 80, "a=b\n"), TerminalInfo{25, 80, ""}},
      {"no rows", frame(0, 80, "vt100"), std::nullopt},
      {"short", {25, 0, 80}, std::nullopt},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto decoded = DecodeTerminal(c.payload);
    // Once this holds, a decoded value means an expected one exists, so the comparisons below may
    // dereference both.
    ASSERT_EQ(decoded.has_value(), c.expected.has_value());
    if (!decoded) continue;
    EXPECT_EQ(decoded->rows, c.expected->rows);
    EXPECT_EQ(decoded->columns, c.expected->columns);
    EXPECT_EQ(decoded->term, c.expected->term);
  }
}

}  // namespace
}  // namespace vel::platform::console_test
