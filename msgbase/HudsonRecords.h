#pragma once
// The records of a Hudson message base (five files in one directory), each
// with its layout table: the only place that knows the offsets.

#include <array>
#include <cstdint>

#include "common/PString.h"
#include "msgbase/RecordBytes.h"

namespace vel::msgbase::hudson {

inline constexpr int kBoardCount = 200;

// MSGINFO.BBS: one record.
struct MsgInfo {
  std::uint16_t lowest = 0;
  std::uint16_t highest = 0;
  std::uint16_t total = 0;
  std::array<std::uint16_t, kBoardCount> board_counts{};  // [0] is board 1
  bool operator==(const MsgInfo&) const = default;
};

struct MsgInfoLayout {
  static constexpr std::size_t kSize = 406;
  template <class Visit>
  static constexpr void Fields(Visit&& visit) {
    visit(0, &MsgInfo::lowest);
    visit(2, &MsgInfo::highest);
    visit(4, &MsgInfo::total);
    visit(6, &MsgInfo::board_counts);  // board n at 6 + 2 * (n - 1)
  }
};

// MSGHDR.BBS: one record per message.
struct MsgHeader {
  std::uint16_t number = 0;
  std::uint16_t prev_reply = 0;
  std::uint16_t next_reply = 0;
  std::uint16_t times_read = 0;
  std::uint16_t first_block = 0;  // record number in MSGTXT.BBS, from 0
  std::uint16_t block_count = 0;
  std::uint16_t dest_net = 0;
  std::uint16_t dest_node = 0;
  std::uint16_t orig_net = 0;
  std::uint16_t orig_node = 0;
  std::uint8_t dest_zone = 0;
  std::uint8_t orig_zone = 0;
  std::uint16_t cost = 0;
  std::uint8_t attribute = 0;
  std::uint8_t net_attribute = 0;
  std::uint8_t board = 0;
  PString<5> post_time;  // HH:MM
  PString<8> post_date;  // MM-DD-YY
  PString<35> who_to;
  PString<35> who_from;
  PString<72> subject;
  bool operator==(const MsgHeader&) const = default;
};

struct MsgHeaderLayout {
  static constexpr std::size_t kSize = 187;
  template <class Visit>
  static constexpr void Fields(Visit&& visit) {
    visit(0, &MsgHeader::number);
    visit(2, &MsgHeader::prev_reply);
    visit(4, &MsgHeader::next_reply);
    visit(6, &MsgHeader::times_read);
    visit(8, &MsgHeader::first_block);
    visit(10, &MsgHeader::block_count);
    visit(12, &MsgHeader::dest_net);
    visit(14, &MsgHeader::dest_node);
    visit(16, &MsgHeader::orig_net);
    visit(18, &MsgHeader::orig_node);
    visit(20, &MsgHeader::dest_zone);
    visit(21, &MsgHeader::orig_zone);
    visit(22, &MsgHeader::cost);
    visit(24, &MsgHeader::attribute);
    visit(25, &MsgHeader::net_attribute);
    visit(26, &MsgHeader::board);
    visit(27, &MsgHeader::post_time);
    visit(33, &MsgHeader::post_date);
    visit(42, &MsgHeader::who_to);
    visit(78, &MsgHeader::who_from);
    visit(114, &MsgHeader::subject);
  }
};

// MSGIDX.BBS: one record per message.
struct MsgIndex {
  std::uint16_t number = 0;
  std::uint8_t board = 0;
  bool operator==(const MsgIndex&) const = default;
};

struct MsgIndexLayout {
  static constexpr std::size_t kSize = 3;
  template <class Visit>
  static constexpr void Fields(Visit&& visit) {
    visit(0, &MsgIndex::number);
    visit(2, &MsgIndex::board);
  }
};

// MSGTOIDX.BBS: one record per message, the receiver name as in the header.
struct MsgToIndex {
  PString<35> who_to;
  bool operator==(const MsgToIndex&) const = default;
};

struct MsgToIndexLayout {
  static constexpr std::size_t kSize = 36;
  template <class Visit>
  static constexpr void Fields(Visit&& visit) {
    visit(0, &MsgToIndex::who_to);
  }
};

// MSGTXT.BBS: blocks of a length byte and up to 255 text characters.
inline constexpr std::size_t kBlockSize = 256;
inline constexpr std::size_t kBlockTextSize = 255;

// Message attribute bits.
namespace attr {
inline constexpr std::uint8_t kDeleted = 1;
inline constexpr std::uint8_t kNetOutgoing = 2;
inline constexpr std::uint8_t kNetMail = 4;
inline constexpr std::uint8_t kPrivate = 8;
inline constexpr std::uint8_t kReceived = 16;
inline constexpr std::uint8_t kEchoOutgoing = 32;
inline constexpr std::uint8_t kLocal = 64;
}  // namespace attr

}  // namespace vel::msgbase::hudson
