#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "sysop_console/ConsoleProtocol.h"

namespace vel::sysop_console {
namespace {

std::vector<std::uint8_t> Text(std::string_view text) { return {text.begin(), text.end()}; }

// Every frame type, as one side encodes it and the other decodes it after
// the stream went through a FrameReader; and a payload shorter than its
// fixed part decodes to nothing.
TEST(ConsoleProtocol, EveryFrameTypeDecodesToWhatWasEncoded) {
  struct Case {
    FrameType type;
    std::vector<std::uint8_t> payload;
    // Whether the decoded payload is what was encoded, nothing when the
    // decoder gives nothing; null for the frames that carry their bytes as
    // they stand.
    std::function<std::optional<bool>(std::span<const std::uint8_t>)> decodes;
    std::size_t fixed;  // the payload's fixed part
  };
  // What a decoder gave, compared by `same`.
  const auto compared = [](const auto& decoded, auto same) -> std::optional<bool> {
    if (!decoded) return std::nullopt;
    return same(*decoded);
  };
  HelloInfo hello;
  hello.node = 258;
  hello.page_waiting = true;
  hello.has_keyboard = true;
  hello.shell_running = false;
  hello.caller_name = "J\x84rg Doe";
  const std::vector<platform::Cell> cells = {{'A', 0x1F}, {0xB0, 0x4E}, {' ', 0x07}};
  std::vector<std::uint8_t> cells_payload;
  AppendCells(cells_payload, 25, 78, cells);
  cells_payload.erase(cells_payload.begin(),
                      cells_payload.begin() + static_cast<std::ptrdiff_t>(kFrameHeaderSize));
  const CursorInfo cursor{80, 25, false, true};
  const TerminalInfo terminal{50, 132, "xterm-256color"};
  const StatusInfo status{platform::DoorActivity::kPaging, 300, "Need \x1B[2Jhelp"};

  const auto Version = [&] {
    return [&](std::span<const std::uint8_t> p) {
      return compared(DecodeVersion(p), [](std::uint16_t v) { return v == kConsoleProtocolVersion; });
    };
  };
  const std::vector<Case> cases = {
      {FrameType::kHello, EncodeHello(hello),
       [&](auto p) {
         return compared(DecodeHello(p), [&](const HelloInfo& d) {
           return d.version == kConsoleProtocolVersion && d.node == 258 && d.page_waiting && d.has_keyboard &&
                  !d.shell_running && d.caller_name == hello.caller_name;
         });
       },
       5},
      {FrameType::kCells, cells_payload,
       [&](auto p) {
         return compared(DecodeCells(p),
                         [&](const CellRun& d) { return d.row == 25 && d.column == 78 && d.cells == cells; });
       },
       2},
      {FrameType::kCursor, EncodeCursor(cursor),
       [&](auto p) {
         return compared(DecodeCursor(p),
                         [](const CursorInfo& d) { return d.x == 80 && d.y == 25 && !d.visible && d.blink; });
       },
       4},
      {FrameType::kTone, EncodeTone(1193),
       [&](auto p) { return compared(DecodeTone(p), [](int hz) { return hz == 1193; }); }, 2},
      {FrameType::kBell, {}, nullptr, 0},
      {FrameType::kShellStart, Text("Shelling to the SysOp's shell"), nullptr, 0},
      {FrameType::kShellOutput, Text("\x1B[2J$ "), nullptr, 0},
      {FrameType::kShellEnd, EncodeByte(3),
       [&](auto p) { return compared(DecodeByte(p), [](std::uint8_t b) { return b == 3; }); }, 1},
      {FrameType::kAttach, EncodeVersion(), Version(), 2},
      {FrameType::kQuery, EncodeVersion(), Version(), 2},
      {FrameType::kKeys, {0, 59, 'a'}, nullptr, 0},
      {FrameType::kScrollLock, EncodeByte(1),
       [&](auto p) { return compared(DecodeByte(p), [](std::uint8_t b) { return b == 1; }); }, 1},
      {FrameType::kTakeKeyboard, {}, nullptr, 0},
      {FrameType::kDetach, {}, nullptr, 0},
      {FrameType::kTerminal, EncodeTerminal(terminal),
       [&](auto p) {
         return compared(DecodeTerminal(p), [](const TerminalInfo& d) {
           return d.rows == 50 && d.columns == 132 && d.term == "xterm-256color";
         });
       },
       4},
      {FrameType::kShellInput, Text("\x03ls\r"), nullptr, 0},
      {FrameType::kStatus, EncodeStatus(status),
       [&](auto p) { return compared(DecodeStatus(p), [&](const StatusInfo& d) { return d == status; }); },
       3},
      {FrameType::kWatch, EncodeVersion(), Version(), 2},
  };
  // One stream of every frame, fed a byte at a time.
  std::vector<std::uint8_t> stream;
  for (const Case& c : cases) {
    EXPECT_TRUE(IsKnownFrameType(static_cast<std::uint8_t>(c.type)));
    AppendFrame(stream, c.type, c.payload);
  }
  FrameReader reader;
  std::vector<Frame> frames;
  for (const std::uint8_t byte : stream) {
    ASSERT_TRUE(reader.Feed(std::span(&byte, 1)));
    while (auto frame = reader.Next()) frames.push_back(*frame);
  }
  ASSERT_EQ(frames.size(), cases.size());
  for (std::size_t i = 0; i < cases.size(); ++i) {
    const Case& c = cases[i];
    SCOPED_TRACE(std::string(1, static_cast<char>(c.type)));
    EXPECT_EQ(frames[i].type, c.type);
    EXPECT_EQ(frames[i].payload, c.payload);
    if (!c.decodes) continue;
    EXPECT_EQ(c.decodes(frames[i].payload), std::optional<bool>(true));
    EXPECT_EQ(c.decodes(std::span(frames[i].payload).first(c.fixed - 1)), std::nullopt) << "short";
  }
}

// A Status names one of the activities this version knows; another is no
// status at all, so an older console never shows a door as doing what it is not.
TEST(ConsoleProtocol, AStatusOfAnUnknownActivityDecodesToNothing) {
  struct Case {
    std::uint8_t activity;
    bool decodes;
  };
  for (const Case c : {Case{0, true}, Case{4, true}, Case{5, false}, Case{0xFF, false}}) {
    SCOPED_TRACE(static_cast<int>(c.activity));
    const std::vector<std::uint8_t> payload = {c.activity, 30, 0};
    EXPECT_EQ(DecodeStatus(payload).has_value(), c.decodes);
  }
}

}  // namespace
}  // namespace vel::sysop_console
