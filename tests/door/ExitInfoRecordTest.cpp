// EXITINFO.BBS against a fixture laid out from the RemoteAccess field table,
// independently of the door's own layout list.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "door/base/ExitInfoRecord.h"

namespace vel::door {
namespace {

using Bytes = std::vector<std::uint8_t>;

// Writes a length byte, then the characters: "John Smith" at 241 puts 10 in byte 241 and the text
// in 242 to 251. Bytes after the text are left alone. Nothing is checked, so the text must fit its
// field and be no longer than 255.
void PutString(Bytes& b, std::size_t offset, std::string_view text) {
  b[offset] = static_cast<std::uint8_t>(text.size());
  for (std::size_t i = 0; i < text.size(); ++i) b[offset + 1 + i] = static_cast<std::uint8_t>(text[i]);
}

// Low byte first: 14400 is 0x3840 and is stored as 0x40, 0x38. The size may be at most 4, since a
// 32-bit value cannot be shifted by 32.
void PutLe(Bytes& b, std::size_t offset, std::uint32_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) b[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// Every byte that holds no known field carries a pattern the BBS would want back.
Bytes BbsBlock() {
  Bytes b(kExitInfoSize);
  // The cast wraps at 256: offset 37 gives 262, stored as 6. As 7 is odd, 256 neighbouring offsets
  // all get different values, so a byte that was zeroed or moved shows up.
  for (std::size_t i = 0; i < b.size(); ++i) b[i] = static_cast<std::uint8_t>(i * 7 + 3);
  return b;
}

// Fields are laid over the pattern, so the gaps between them and the unused end of each string
// still hold pattern bytes. The write tests compare whole blocks and rely on that.
Bytes FixtureBlock() {
  Bytes b = BbsBlock();
  PutLe(b, 0, 14400, 2);
  PutString(b, 241, "John Smith");
  PutString(b, 277, "Springfield");
  PutString(b, 354, "1 Main St");
  PutString(b, 405, "Apt 2");
  PutString(b, 456, "USA");
  PutString(b, 507, "Jonny");
  PutString(b, 543, "A comment");
  PutLe(b, 624, 0xCADBBE3D, 4);
  PutString(b, 628, "555-0100");
  PutString(b, 644, "555-0199");
  PutString(b, 660, "21:15");
  PutString(b, 666, "05-31-98");
  b[675] = 0x0A;
  b[676] = 0xF3;
  // Stored low byte first, this becomes the bytes 1, 2, 3, 4, the order flagSets is expected in.
  PutLe(b, 677, 0x04030201, 4);
  // A negative credit is stored in two's complement, 0xFFFFFF06, and must come back signed.
  PutLe(b, 681, static_cast<std::uint32_t>(-250), 4);
  PutLe(b, 689, 17, 2);
  PutLe(b, 691, 100, 2);
  PutLe(b, 693, 1234, 4);
  PutLe(b, 697, 88, 4);
  PutLe(b, 701, 5, 4);
  PutLe(b, 705, 6, 4);
  PutLe(b, 709, 700, 4);
  PutLe(b, 713, 800, 4);
  PutLe(b, 717, 90, 4);
  PutLe(b, 721, 45, 2);
  PutLe(b, 723, 24, 2);
  PutString(b, 1137, "01-02-70");
  PutString(b, 1146, "12-31-99");
  b[1202] = 2;
  PutLe(b, 1293, 42, 2);
  PutLe(b, 1303, 3, 2);
  PutLe(b, 1305, 2048, 2);
  b[1317] = 1;
  PutString(b, 2182, "Need help with my upload");
  return b;
}

// Neighbouring counters hold different values, such as 5 and 6 or 700 and 800, so a field read
// from its neighbour's offset fails.
TEST(ExitInfoRecord, ReadsEveryFieldAtItsOffset) {
  const ExitInfoRecord r = ReadExitInfo(FixtureBlock());
  EXPECT_EQ(r.connectionSpeed, 14400);
  EXPECT_EQ(r.userName, "John Smith");
  EXPECT_EQ(r.location, "Springfield");
  EXPECT_EQ(r.address1, "1 Main St");
  EXPECT_EQ(r.address2, "Apt 2");
  EXPECT_EQ(r.address3, "USA");
  EXPECT_EQ(r.handle, "Jonny");
  EXPECT_EQ(r.comment, "A comment");
  EXPECT_EQ(r.passwordCrc, 0xCADBBE3Du);
  EXPECT_EQ(r.dataPhone, "555-0100");
  EXPECT_EQ(r.homePhone, "555-0199");
  EXPECT_EQ(r.lastTime, "21:15");
  EXPECT_EQ(r.lastDate, "05-31-98");
  EXPECT_EQ(r.attribute1, 0x0A);
  EXPECT_EQ(r.attribute2, 0xF3);
  EXPECT_EQ(r.flagSets, (std::array<std::uint8_t, 4>{1, 2, 3, 4}));
  EXPECT_EQ(r.credit, -250);
  EXPECT_EQ(r.messagesPosted, 17);
  EXPECT_EQ(r.securityLevel, 100);
  EXPECT_EQ(r.lastMessageRead, 1234);
  EXPECT_EQ(r.numberOfCalls, 88);
  EXPECT_EQ(r.uploads, 5);
  EXPECT_EQ(r.downloads, 6);
  EXPECT_EQ(r.uploadsKb, 700);
  EXPECT_EQ(r.downloadsKb, 800);
  EXPECT_EQ(r.todayKb, 90);
  EXPECT_EQ(r.minutesUsedToday, 45);
  EXPECT_EQ(r.screenLength, 24);
  EXPECT_EQ(r.birthDate, "01-02-70");
  EXPECT_EQ(r.expiryDate, "12-31-99");
  EXPECT_EQ(r.sex, 2);
  EXPECT_EQ(r.timeLimit, 42);
  EXPECT_EQ(r.numberOfPages, 3);
  EXPECT_EQ(r.downloadLimitKb, 2048);
  EXPECT_TRUE(r.wantsChat);
  EXPECT_EQ(r.pageReason, "Need help with my upload");
}

// Passes only if the record carries the bytes it has no field for, since the whole block is
// compared and not just the fields.
TEST(ExitInfoRecord, WritesBackUnchangedWhenNothingChanged) {
  const Bytes block = FixtureBlock();
  const auto written = WriteExitInfoBytes(ReadExitInfo(block));
  EXPECT_EQ(Bytes(written.begin(), written.end()), block);
}

TEST(ExitInfoRecord, WritesChangedFieldsAndKeepsTheBbsBytes) {
  ExitInfoRecord r = ReadExitInfo(FixtureBlock());
  r.numberOfPages = 0;
  r.wantsChat = false;
  // Two characters replace 24: byte 2182 becomes 2, 2183 and 2184 become "Hi", and "ed help with
  // my upload" stays from 2185 on.
  r.pageReason = "Hi";
  r.messagesPosted = 18;
  r.securityLevel = 0;
  Bytes expected = FixtureBlock();
  PutLe(expected, 1303, 0, 2);
  expected[1317] = 0;
  // Only the length byte and the new text change; the old text's tail stays.
  PutString(expected, 2182, "Hi");
  PutLe(expected, 689, 18, 2);
  PutLe(expected, 691, 0, 2);
  const auto written = WriteExitInfoBytes(r);
  EXPECT_EQ(Bytes(written.begin(), written.end()), expected);
}

TEST(ExitInfoRecord, OddBlocksNeverReadPastTheirFields) {
  Bytes block = FixtureBlock();
  // Taken at its word, this length would reach offset 477, through the address fields that start
  // at 354, 405 and 456.
  block[277] = 200;    // location length beyond its 25 characters
  block[1317] = 0x80;  // any non-zero flag is set
  const ExitInfoRecord r = ReadExitInfo(block);
  EXPECT_EQ(r.location.size(), 25u);
  EXPECT_TRUE(r.wantsChat);

  Bytes longer = FixtureBlock();
  // The 500 extra bytes must not be written back: the result has the standard size and equals the
  // plain fixture.
  longer.resize(kExitInfoSize + 500, 0xEE);
  const auto written = WriteExitInfoBytes(ReadExitInfo(longer));
  EXPECT_EQ(Bytes(written.begin(), written.end()), FixtureBlock());

  // Just the speed fits in two bytes: 0x80 + 0x25 x 256 = 9600. Fields beyond the end read as
  // empty.
  const ExitInfoRecord short_record = ReadExitInfo(Bytes{0x80, 0x25});
  EXPECT_EQ(short_record.connectionSpeed, 9600);
  EXPECT_EQ(short_record.pageReason, "");
}

}  // namespace
}  // namespace vel::door
