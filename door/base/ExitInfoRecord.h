#pragma once
// EXITINFO.BBS, the RemoteAccess 2.0x caller record the BBS writes before the
// door starts and reads back after it ends. The door keeps the whole 2363-byte
// block, so every byte it does not know goes back to the BBS unchanged; the
// fields it reads or edits are decoded from and encoded into that block.

#include <array>
#include <cstdint>
#include <optional>
#include <span>

#include "common/PString.h"
#include "common/RecordLayout.h"
#include "platform/Files.h"

namespace vel::door {

inline constexpr std::size_t kExitInfoSize = 2363;

struct ExitInfoRecord {
  std::array<std::uint8_t, kExitInfoSize> raw{};  // the block as read

  std::uint16_t connectionSpeed = 0;
  PString<35> userName;
  PString<25> location;
  PString<50> address1;
  PString<50> address2;
  PString<50> address3;
  PString<35> handle;
  PString<80> comment;
  std::uint32_t passwordCrc = 0;
  PString<15> dataPhone;
  PString<15> homePhone;
  PString<5> lastTime;  // HH:MM
  PString<8> lastDate;  // MM-DD-YY
  std::uint8_t attribute1 = 0;
  std::uint8_t attribute2 = 0;
  std::array<std::uint8_t, 4> flagSets{};  // A, B, C, D; flag n = bit n-1
  std::int32_t credit = 0;
  std::uint16_t messagesPosted = 0;
  std::uint16_t securityLevel = 0;
  std::int32_t lastMessageRead = 0;
  std::int32_t numberOfCalls = 0;
  std::int32_t uploads = 0;
  std::int32_t downloads = 0;
  std::int32_t uploadsKb = 0;
  std::int32_t downloadsKb = 0;
  std::int32_t todayKb = 0;
  std::int16_t minutesUsedToday = 0;
  std::uint16_t screenLength = 0;
  PString<8> birthDate;         // MM-DD-YY
  PString<8> expiryDate;        // MM-DD-YY
  std::uint8_t sex = 0;         // 1 male, 2 female
  std::uint16_t timeLimit = 0;  // minutes for this call
  std::uint16_t numberOfPages = 0;
  std::uint16_t downloadLimitKb = 0;
  bool wantsChat = false;
  PString<80> pageReason;
};

// Every field the door knows, at its offset. The reader and the writer both
// walk this one list; a field's size follows from its type (a string of N
// takes N + 1 bytes). The gaps between fields belong to the BBS.
struct ExitInfoLayout {
  template <class Visit>
  static constexpr void Fields(Visit&& visit) {
    using R = ExitInfoRecord;
    visit(0, &R::connectionSpeed);
    visit(241, &R::userName);
    visit(277, &R::location);
    visit(354, &R::address1);
    visit(405, &R::address2);
    visit(456, &R::address3);
    visit(507, &R::handle);
    visit(543, &R::comment);
    visit(624, &R::passwordCrc);
    visit(628, &R::dataPhone);
    visit(644, &R::homePhone);
    visit(660, &R::lastTime);
    visit(666, &R::lastDate);
    visit(675, &R::attribute1);
    visit(676, &R::attribute2);
    visit(677, &R::flagSets);
    visit(681, &R::credit);
    visit(689, &R::messagesPosted);
    visit(691, &R::securityLevel);
    visit(693, &R::lastMessageRead);
    visit(697, &R::numberOfCalls);
    visit(701, &R::uploads);
    visit(705, &R::downloads);
    visit(709, &R::uploadsKb);
    visit(713, &R::downloadsKb);
    visit(717, &R::todayKb);
    visit(721, &R::minutesUsedToday);
    visit(723, &R::screenLength);
    visit(1137, &R::birthDate);
    visit(1146, &R::expiryDate);
    visit(1202, &R::sex);
    visit(1293, &R::timeLimit);
    visit(1303, &R::numberOfPages);
    visit(1305, &R::downloadLimitKb);
    visit(1317, &R::wantsChat);
    visit(2182, &R::pageReason);
  }
};

// Reads the first 2363 bytes; a shorter block is padded with zeros (the door
// refuses such a file before reading it).
ExitInfoRecord ReadExitInfo(std::span<const std::uint8_t> bytes);
// The block with the known fields encoded over the bytes as read.
std::array<std::uint8_t, kExitInfoSize> WriteExitInfoBytes(const ExitInfoRecord& record);

// The open EXITINFO.BBS with the door's copy of its record.
class ExitInfoFile {
 public:
  bool is_open() const { return file_.has_value(); }
  // Reads record 0 of an open file and keeps the file open.
  void Attach(platform::File file);
  ExitInfoRecord& record() { return record_; }
  const ExitInfoRecord& record() const { return record_; }
  // The in-memory record over the first record of the file.
  void Write();
  // Reads record 0 from the file again (the lockout edits the BBS's copy).
  void Reread();
  void Close();

 private:
  std::optional<platform::File> file_;
  ExitInfoRecord record_;
};

}  // namespace vel::door
