/*
 * Tests the decoder that turns bytes from a terminal into DOS key codes. Bytes go in through Feed
 * with a time in milliseconds, finished keys queue up, and HasKey and NextKey take them out. An
 * ESC may be a key of its own or the start of a sequence, so the decoder holds it until more bytes
 * come or a deadline passes, which Advance or a later Feed notices. Time is passed in by the
 * caller, so the tests need no real waiting.
 */
#include "platform/terminal/TerminalKeyDecoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vel::platform::terminal {
namespace {

using Codes = std::vector<int>;

// Feeds the bytes all at once (as one read from the terminal delivers them),
// then lets the ESC wait run out, and collects every key code.
Codes Decode(const std::string& bytes, bool utf8 = true) {
  TerminalKeyDecoder decoder(utf8);
  std::int64_t now_ms = 1000;
  // All bytes carry the same time, so the wait cannot run out between them.
  for (char c : bytes) decoder.Feed(static_cast<std::uint8_t>(c), now_ms);
  decoder.Advance(now_ms + TerminalKeyDecoder::kEscapeWaitMs);
  // Once the wait is over nothing may stay pending, whether it became a key or was dropped.
  EXPECT_FALSE(decoder.deadline_ms().has_value());
  Codes codes;
  while (decoder.HasKey()) codes.push_back(decoder.NextKey());
  return codes;
}

TEST(TerminalKeyDecoder, BytesBecomeDosKeyCodes) {
  struct Case {
    const char* name;
    std::string bytes;
    Codes expected;
  };
  // Extended keys come out as 0 and a scan code: F1 is 59, Shift-F1 84, ALT-F1 104. The number
  // after the semicolon in an xterm sequence is one plus the modifiers (Shift 1, ALT 2, Ctrl 4),
  // so 3 means ALT and "[21;5~" is Ctrl-F10, code 103. Some literals are split in two because a
  // hex escape would otherwise swallow a following digit or a letter such as 'b'.
  const std::vector<Case> cases = {
      {"letters", "aZ", {'a', 'Z'}},
      {"enter", "\r", {13}},
      {"backspace as DEL", "\x7f", {8}},
      {"backspace as BS", "\b", {8}},
      {"tab", "\t", {9}},
      {"lone ESC", "\x1b", {27}},
      {"two ESCs", "\x1b\x1b", {27, 27}},
      {"Ctrl-Space", std::string(1, '\0'), {0, 3}},
      {"xterm F1", "\x1bOP", {0, 59}},
      {"xterm F4", "\x1bOS", {0, 62}},
      {"VT F1", "\x1b[11~", {0, 59}},
      {"F5", "\x1b[15~", {0, 63}},
      {"F6", "\x1b[17~", {0, 64}},
      {"F10", "\x1b[21~", {0, 68}},
      {"linux console F1", "\x1b[[A", {0, 59}},
      {"linux console F5", "\x1b[[E", {0, 63}},
      {"SyncTERM F5", "\x1bOt", {0, 63}},
      {"ALT-F1 xterm modifier", "\x1b[1;3P", {0, 104}},
      {"ALT-F2 xterm modifier", "\x1b[1;3Q", {0, 105}},
      {"ALT-F3 xterm modifier", "\x1b[1;3R", {0, 106}},
      {"ALT-F5 xterm modifier", "\x1b[15;3~", {0, 108}},
      {"ALT-F10 xterm modifier", "\x1b[21;3~", {0, 113}},
      {"ALT-F2 as ESC ESC[12~", "\x1b\x1b[12~", {0, 105}},
      {"ALT-F3 as ESC ESC O R", "\x1b\x1bOR", {0, 106}},
      {"Shift-F1", "\x1b[1;2P", {0, 84}},
      {"Ctrl-F10", "\x1b[21;5~", {0, 103}},
      {"F12", "\x1b[24~", {0, 134}},
      {"ALT-H", "\x1bh", {0, 35}},
      {"ALT-h upper case", "\x1bH", {0, 35}},
      {"ALT-X", "\x1bx", {0, 45}},
      {"ALT-B",
       "\x1b"
       "b",
       {0, 48}},
      {"ALT-1",
       "\x1b"
       "1",
       {0, 120}},
      {"ALT-0",
       "\x1b"
       "0",
       {0, 129}},
      {"ALT-O decided by the wait", "\x1bO", {0, 24}},
      {"ALT with punctuation gives nothing", "\x1b.", {}},
      {"ESC then Enter", "\x1b\r", {0, 28}},
      {"ESC before a control code", "\x1b\t", {27, 9}},
      {"up", "\x1b[A", {0, 72}},
      {"down application mode", "\x1bOB", {0, 80}},
      {"right", "\x1b[C", {0, 77}},
      {"left", "\x1b[D", {0, 75}},
      {"ctrl-left keeps the arrow", "\x1b[1;5D", {0, 75}},
      {"home xterm", "\x1b[H", {0, 71}},
      {"home VT", "\x1b[1~", {0, 71}},
      {"home rxvt", "\x1b[7~", {0, 71}},
      {"end xterm", "\x1b[F", {0, 79}},
      {"end VT", "\x1b[4~", {0, 79}},
      {"end SyncTERM", "\x1b[K", {0, 79}},
      {"insert", "\x1b[2~", {0, 82}},
      {"insert SyncTERM", "\x1b[@", {0, 82}},
      {"delete", "\x1b[3~", {0, 83}},
      {"page up", "\x1b[5~", {0, 73}},
      {"page down", "\x1b[6~", {0, 81}},
      {"page up SyncTERM", "\x1b[V", {0, 73}},
      {"page down SyncTERM", "\x1b[U", {0, 81}},
      {"shift-tab", "\x1b[Z", {0, 15}},
      {"keypad enter", "\x1bOM", {13}},
      {"sequence between letters", "a\x1b[Ab", {'a', 0, 72, 'b'}},
      {"unknown sequence is dropped", "\x1b[99~x", {'x'}},
      {"focus report is dropped", "\x1b[I", {}},
      {"private report is dropped", "\x1b[?1;2c", {}},
      {"broken sequence, control byte read again", "\x1b[1\r", {13}},
      {"unfinished sequence at the wait is dropped", "\x1b[1;", {}},
      {"ESC [ alone gives nothing", "\x1b[", {}},
      {"UTF-8 box drawing", "\xe2\x94\x82", {0xB3}},
      {"UTF-8 accented", "\xc3\xa9", {0x82}},
      {"UTF-8 square", "\xe2\x96\xa0", {0xFE}},
      {"UTF-8 without a CP437 form", "\xe2\x82\xac", {'?'}},
      {"UTF-8 four bytes", "\xf0\x9f\x98\x80", {'?'}},
      {"stray continuation byte dropped",
       "\x80"
       "a",
       {'a'}},
      {"truncated UTF-8 then ASCII",
       "\xc3"
       "a",
       {'a'}},
      {"overlong UTF-8 dropped",
       "\xe0\x80\xaf"
       "b",
       {'b'}},
      {"truncated UTF-8 at the wait", "\xe2\x94", {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(Decode(c.bytes), c.expected);
  }
}

TEST(TerminalKeyDecoder, EightBitTerminalPassesCodePage437Through) {
  // Taken as UTF-8 these would be stray continuation bytes and be dropped; with the switch off
  // they are already key codes.
  EXPECT_EQ(Decode("\xb3\x82", false), (Codes{0xB3, 0x82}));
}

TEST(TerminalKeyDecoder, LoneEscWaitsForTheDeadline) {
  TerminalKeyDecoder decoder(true);
  EXPECT_EQ(decoder.Feed(27, 500), TerminalKeyDecoder::Result::kNeedMore);
  // The wait is 50 ms, so an ESC fed at 500 is due at 550. The deadline itself counts as expired:
  // 549 is too early, 550 releases the key.
  EXPECT_EQ(decoder.deadline_ms(), 500 + TerminalKeyDecoder::kEscapeWaitMs);
  decoder.Advance(549);
  EXPECT_FALSE(decoder.HasKey());
  decoder.Advance(550);
  ASSERT_TRUE(decoder.HasKey());
  EXPECT_EQ(decoder.NextKey(), 27);
  EXPECT_FALSE(decoder.deadline_ms().has_value());
}

TEST(TerminalKeyDecoder, SequenceArrivingInPiecesWithinTheWait) {
  // The bytes of VT F1 come at 0, 30, 70, 100 and 120. Together they take longer than one 50 ms
  // wait, but the longest gap is 40.
  TerminalKeyDecoder decoder(true);
  EXPECT_EQ(decoder.Feed(27, 0), TerminalKeyDecoder::Result::kNeedMore);
  EXPECT_EQ(decoder.Feed('[', 30), TerminalKeyDecoder::Result::kNeedMore);
  // The wait counts from the last byte, so a slow link splitting a sequence still works.
  EXPECT_EQ(decoder.Feed('1', 70), TerminalKeyDecoder::Result::kNeedMore);
  EXPECT_EQ(decoder.Feed('1', 100), TerminalKeyDecoder::Result::kNeedMore);
  EXPECT_EQ(decoder.Feed('~', 120), TerminalKeyDecoder::Result::kComplete);
  EXPECT_EQ(decoder.NextKey(), 0);
  EXPECT_EQ(decoder.NextKey(), 59);
  EXPECT_FALSE(decoder.HasKey());
}

TEST(TerminalKeyDecoder, EscThenLetterAfterTheWaitIsTwoKeys) {
  TerminalKeyDecoder decoder(true);
  decoder.Feed(27, 0);
  // No Advance came in between, so Feed has to notice by itself that the deadline at 50 has
  // passed. It releases the ESC before taking the 'x'; within the wait the two would have made
  // ALT-X, 0 and 45.
  EXPECT_EQ(decoder.Feed('x', 200), TerminalKeyDecoder::Result::kComplete);
  EXPECT_EQ(decoder.NextKey(), 27);
  EXPECT_EQ(decoder.NextKey(), 'x');
}

TEST(TerminalKeyDecoder, BrokenUtf8IsNotMine) {
  TerminalKeyDecoder decoder(true);
  // A continuation byte with no lead byte before it yields no key, and the result tells the caller
  // so.
  EXPECT_EQ(decoder.Feed(0x80, 0), TerminalKeyDecoder::Result::kNotMine);
  EXPECT_FALSE(decoder.HasKey());
  // An empty queue also answers 0, the same value that begins an extended key, so callers must ask
  // HasKey first.
  EXPECT_EQ(decoder.NextKey(), 0);
}

TEST(TerminalKeyDecoder, RunawaySequenceIsCutOff) {
  TerminalKeyDecoder decoder(true);
  decoder.Feed(27, 0);
  decoder.Feed('[', 0);
  // These digits could go on as parameters without end. The time stays at 0, so it is the length
  // and not the wait that ends the sequence.
  for (int i = 0; i < 100; ++i) decoder.Feed('1', 0);
  decoder.Feed('a', 0);
  std::vector<int> codes;
  while (decoder.HasKey()) codes.push_back(decoder.NextKey());
  EXPECT_FALSE(codes.empty());
  // Had the sequence still been open, 'a' would have been taken as its final byte and not come out
  // as a letter.
  EXPECT_EQ(codes.back(), 'a');
}

}  // namespace
}  // namespace vel::platform::terminal
