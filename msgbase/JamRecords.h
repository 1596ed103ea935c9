#pragma once
// The records of a JAM message base (the published JAM format): the base
// header at the start of the .JHR file, the fixed part of each message header
// and the subfields after it (.JHR), and the index records (.JDX). Each has
// its layout table: the only place that knows the offsets.

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "msgbase/RecordBytes.h"

namespace vel::msgbase::jam {

inline constexpr std::array<std::uint8_t, 4> kSignature = {'J', 'A', 'M', 0};
inline constexpr std::uint32_t kNoCrc = 0xFFFFFFFFu;

// The first 1024 bytes of the .JHR file.
struct BaseHeader {
  std::array<std::uint8_t, 4> signature{};
  std::uint32_t date_created = 0;
  std::uint32_t mod_counter = 0;
  std::uint32_t active_msgs = 0;
  std::uint32_t password_crc = 0;
  std::uint32_t base_msg_num = 0;
  std::array<std::uint8_t, 1000> reserved{};
  bool operator==(const BaseHeader&) const = default;
};

struct BaseHeaderLayout {
  static constexpr std::size_t kSize = 1024;
  template <class Visit>
  static constexpr void Fields(Visit&& visit) {
    visit(0, &BaseHeader::signature);
    visit(4, &BaseHeader::date_created);
    visit(8, &BaseHeader::mod_counter);
    visit(12, &BaseHeader::active_msgs);
    visit(16, &BaseHeader::password_crc);
    visit(20, &BaseHeader::base_msg_num);
    visit(24, &BaseHeader::reserved);
  }
};

// The fixed part of a message header; subfield_len bytes of subfields follow.
struct MessageHeader {
  std::array<std::uint8_t, 4> signature{};
  std::uint16_t revision = 0;
  std::uint16_t reserved = 0;
  std::uint32_t subfield_len = 0;
  std::uint32_t times_read = 0;
  std::uint32_t msgid_crc = 0;
  std::uint32_t replycrc = 0;
  std::uint32_t reply_to = 0;
  std::uint32_t reply1st = 0;
  std::uint32_t replynext = 0;
  std::uint32_t date_written = 0;
  std::uint32_t date_received = 0;
  std::uint32_t date_processed = 0;
  std::uint32_t message_number = 0;
  std::uint32_t attribute = 0;
  std::uint32_t attribute2 = 0;
  std::uint32_t text_offset = 0;
  std::uint32_t text_len = 0;
  std::uint32_t password_crc = 0;
  std::uint32_t cost = 0;
  bool operator==(const MessageHeader&) const = default;
};

struct MessageHeaderLayout {
  static constexpr std::size_t kSize = 76;
  template <class Visit>
  static constexpr void Fields(Visit&& visit) {
    visit(0, &MessageHeader::signature);
    visit(4, &MessageHeader::revision);
    visit(6, &MessageHeader::reserved);
    visit(8, &MessageHeader::subfield_len);
    visit(12, &MessageHeader::times_read);
    visit(16, &MessageHeader::msgid_crc);
    visit(20, &MessageHeader::replycrc);
    visit(24, &MessageHeader::reply_to);
    visit(28, &MessageHeader::reply1st);
    visit(32, &MessageHeader::replynext);
    visit(36, &MessageHeader::date_written);
    visit(40, &MessageHeader::date_received);
    visit(44, &MessageHeader::date_processed);
    visit(48, &MessageHeader::message_number);
    visit(52, &MessageHeader::attribute);
    visit(56, &MessageHeader::attribute2);
    visit(60, &MessageHeader::text_offset);
    visit(64, &MessageHeader::text_len);
    visit(68, &MessageHeader::password_crc);
    visit(72, &MessageHeader::cost);
  }
};

// The head of one subfield; data_len bytes of data follow (no length byte,
// no terminator).
struct SubfieldHead {
  std::uint16_t lo_id = 0;
  std::uint16_t hi_id = 0;
  std::uint32_t data_len = 0;
  bool operator==(const SubfieldHead&) const = default;
};

struct SubfieldHeadLayout {
  static constexpr std::size_t kSize = 8;
  template <class Visit>
  static constexpr void Fields(Visit&& visit) {
    visit(0, &SubfieldHead::lo_id);
    visit(2, &SubfieldHead::hi_id);
    visit(4, &SubfieldHead::data_len);
  }
};

// The .JDX file: one record per message.
struct IndexRecord {
  std::uint32_t to_crc = 0;  // NameChecksum of the lower-cased receiver name
  std::uint32_t header_offset = 0;
  bool operator==(const IndexRecord&) const = default;
};

struct IndexRecordLayout {
  static constexpr std::size_t kSize = 8;
  template <class Visit>
  static constexpr void Fields(Visit&& visit) {
    visit(0, &IndexRecord::to_crc);
    visit(4, &IndexRecord::header_offset);
  }
};

namespace subfield {
inline constexpr std::uint16_t kSenderName = 2;
inline constexpr std::uint16_t kReceiverName = 3;
inline constexpr std::uint16_t kMsgId = 4;
inline constexpr std::uint16_t kReplyId = 5;
inline constexpr std::uint16_t kSubject = 6;
inline constexpr std::uint16_t kPid = 7;
inline constexpr std::uint16_t kFtsKludge = 2000;
}  // namespace subfield

namespace attr {
inline constexpr std::uint32_t kLocal = 0x00000001;
inline constexpr std::uint32_t kPrivate = 0x00000004;
inline constexpr std::uint32_t kTypeLocal = 0x00800000;
inline constexpr std::uint32_t kDeleted = 0x80000000;
}  // namespace attr

// One subfield as stored: its head followed by its data.
std::vector<std::uint8_t> EncodeSubfield(std::uint16_t id, std::string_view data);

// Local date and time as seconds since 1 January 1970, without time-zone
// adjustment, as JAM stores every time.
std::uint32_t JamTime(int year, int month, int day, int hour, int minute, int second);
// The same from the texts "MM-DD-YY" and "HH:MM": years 80-99 are 1980-1999,
// 00-79 are 2000-2079; a part that is not a number counts as 0, and a month
// or day out of range is taken at its nearest valid value.
std::uint32_t JamTimeOfTexts(std::string_view mm_dd_yy, std::string_view hh_mm);

}  // namespace vel::msgbase::jam
