// Round trips of every message base record against byte images built here
// from the published offsets, not from the encoders.
#include <gtest/gtest.h>

#include "msgbase/HudsonRecords.h"
#include "msgbase/JamRecords.h"

namespace vel::msgbase {
namespace {

// A record image of N bytes that starts as zeros. Bytes a test does not set are thus expected to
// be zero in the encoded record too. Int() and Text() return the image so that calls can be
// chained; neither checks that the field fits into N.
template <std::size_t N>
struct Image {
  std::array<std::uint8_t, N> bytes{};
  // Stores the lowest size bytes of value, least significant first: 0x1234 with size 2 becomes 34
  // 12.
  Image& Int(std::size_t offset, std::size_t size, std::uint32_t value) {
    for (std::size_t i = 0; i < size; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
    return *this;
  }
  // Stores a length byte and then the characters, with no terminator. The rest of the field stays
  // zero, so the encoder must fill short texts with zeros.
  Image& Text(std::size_t offset, std::string_view text) {
    bytes[offset] = static_cast<std::uint8_t>(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) bytes[offset + 1 + i] = static_cast<std::uint8_t>(text[i]);
    return *this;
  }
};

// Checks both directions against the same image, so an error that encoder and decoder share does
// not cancel out. Only the layout is named by the caller; the record type and N follow from the
// arguments, and a wrong image size fails to compile.
template <class Layout, class Record, std::size_t N>
void ExpectRoundTrip(const Image<N>& image, const Record& record) {
  static_assert(N == Layout::kSize);
  EXPECT_EQ((DecodeAs<Layout, Record>(image.bytes)), record);
  EXPECT_EQ(EncodeAs<Layout>(record), image.bytes);
}

TEST(HudsonRecords, MsgInfo) {
  hudson::MsgInfo info;
  info.lowest = 1;
  info.highest = 0x1234;
  info.total = 0x0456;
  // Count i lies at offset 6 + 2 * i: index 6 at 18, and index 199 at 404, which are the last two
  // of the 406 bytes.
  info.board_counts[0] = 3;
  info.board_counts[6] = 0x0102;
  info.board_counts[199] = 9;
  Image<406> image;
  image.Int(0, 2, 1).Int(2, 2, 0x1234).Int(4, 2, 0x0456).Int(6, 2, 3).Int(18, 2, 0x0102).Int(404, 2, 9);
  ExpectRoundTrip<hudson::MsgInfoLayout>(image, info);
}

TEST(HudsonRecords, MsgHeader) {
  hudson::MsgHeader h;
  h.number = 0x0A0B;
  h.prev_reply = 2;
  h.next_reply = 3;
  h.times_read = 4;
  h.first_block = 0xFFF0;
  h.block_count = 6;
  h.dest_net = 7;
  h.dest_node = 8;
  h.orig_net = 9;
  h.orig_node = 10;
  h.dest_zone = 11;
  h.orig_zone = 12;
  h.cost = 13;
  h.attribute = 72;
  h.net_attribute = 15;
  h.board = 200;
  h.post_time = "14:35";
  h.post_date = "12-31-94";
  // The recipient and the subject fill their fields to the last character. With its length byte
  // the recipient takes 36 bytes, from 42 to the sender at 78, and the subject takes 73, from 114
  // to the end at 187.
  h.who_to = std::string(35, 'T');
  h.who_from = "From Name";
  h.subject = std::string(72, 'S');
  Image<187> image;
  image.Int(0, 2, 0x0A0B).Int(2, 2, 2).Int(4, 2, 3).Int(6, 2, 4).Int(8, 2, 0xFFF0).Int(10, 2, 6);
  image.Int(12, 2, 7).Int(14, 2, 8).Int(16, 2, 9).Int(18, 2, 10).Int(20, 1, 11).Int(21, 1, 12).Int(22, 2, 13);
  image.Int(24, 1, 72).Int(25, 1, 15).Int(26, 1, 200);
  image.Text(27, "14:35").Text(33, "12-31-94").Text(42, std::string(35, 'T')).Text(78, "From Name");
  image.Text(114, std::string(72, 'S'));
  ExpectRoundTrip<hudson::MsgHeaderLayout>(image, h);
}

TEST(HudsonRecords, Indexes) {
  ExpectRoundTrip<hudson::MsgIndexLayout>(Image<3>{}.Int(0, 2, 0xBEEF).Int(2, 1, 42),
                                          hudson::MsgIndex{0xBEEF, 42});
  ExpectRoundTrip<hudson::MsgToIndexLayout>(Image<36>{}.Text(0, "Sysop"),
                                            hudson::MsgToIndex{PString<35>("Sysop")});
}

// The length byte says 200, but the field has room for 35 characters. The decoder must stop at 35,
// or it would read past the 36 bytes of the record.
TEST(HudsonRecords, LengthBytePastTheFieldIsReadAsItsCapacity) {
  Image<36> image;
  image.bytes.fill('n');
  image.bytes[0] = 200;
  EXPECT_EQ((DecodeAs<hudson::MsgToIndexLayout, hudson::MsgToIndex>(image.bytes).who_to.str()),
            std::string(35, 'n'));
}

TEST(JamRecords, BaseHeader) {
  jam::BaseHeader h;
  h.signature = jam::kSignature;
  h.date_created = 0x11223344;
  h.mod_counter = 5;
  h.active_msgs = 6;
  h.password_crc = 0xFFFFFFFF;
  h.base_msg_num = 1;
  // The reserved bytes start at offset 24, so index 999 is byte 1023, the last of the header. The
  // signature 0x004D414A is stored as the letters "JAM" and a zero.
  h.reserved[999] = 0x77;
  Image<1024> image;
  image.Int(0, 4, 0x004D414A).Int(4, 4, 0x11223344).Int(8, 4, 5).Int(12, 4, 6).Int(16, 4, 0xFFFFFFFF);
  image.Int(20, 4, 1).Int(1023, 1, 0x77);
  ExpectRoundTrip<jam::BaseHeaderLayout>(image, h);
}

TEST(JamRecords, MessageHeader) {
  jam::MessageHeader h;
  h.signature = jam::kSignature;
  h.revision = 1;
  h.reserved = 2;
  h.subfield_len = 3;
  h.times_read = 4;
  h.msgid_crc = 5;
  h.replycrc = 6;
  h.reply_to = 7;
  h.reply1st = 8;
  h.replynext = 9;
  h.date_written = 10;
  h.date_received = 11;
  h.date_processed = 12;
  h.message_number = 13;
  h.attribute = 0x00800005;
  h.attribute2 = 15;
  h.text_offset = 16;
  h.text_len = 17;
  h.password_crc = 18;
  h.cost = 19;
  Image<76> image;
  image.Int(0, 4, 0x004D414A).Int(4, 2, 1).Int(6, 2, 2);
  // From offset 8 on there are 17 fields of four bytes whose values count up from 3, matching the
  // record above. Field 11, the attribute at offset 52, would get 14, so the next line has to
  // overwrite it afterwards.
  for (std::uint32_t field = 0; field < 17; ++field) image.Int(8 + 4 * field, 4, 3 + field);
  image.Int(52, 4, 0x00800005);
  ExpectRoundTrip<jam::MessageHeaderLayout>(image, h);
}

TEST(JamRecords, SubfieldAndIndex) {
  ExpectRoundTrip<jam::SubfieldHeadLayout>(Image<8>{}.Int(0, 2, 7).Int(2, 2, 0).Int(4, 4, 0x00010203),
                                           jam::SubfieldHead{7, 0, 0x00010203});
  ExpectRoundTrip<jam::IndexRecordLayout>(Image<8>{}.Int(0, 4, 0xCADBBE3D).Int(4, 4, 1024),
                                          jam::IndexRecord{0xCADBBE3D, 1024});
  // The head takes 8 bytes: the number 3 and a zero in two bytes each, then the length 5 in four.
  // The text follows without a terminator.
  const std::vector<std::uint8_t> expected = {3, 0, 0, 0, 5, 0, 0, 0, 'S', 'y', 's', 'o', 'p'};
  EXPECT_EQ(jam::EncodeSubfield(3, "Sysop"), expected);
}

}  // namespace
}  // namespace vel::msgbase
