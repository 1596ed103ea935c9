#pragma once
// A reader of Hudson and JAM message bases for the tests, written from the
// published format tables and sharing nothing with the writers, so that a
// test sees what another BBS program would read.

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace vel::msgbase::testing {

// The bytes of the file in `dir` whose name matches `name` without regard to
// case; nothing when there is none.
std::optional<std::vector<std::uint8_t>> ReadBaseFile(const std::string& dir, const std::string& name);
// The exact name on disk of that file.
std::optional<std::string> NameOnDisk(const std::string& dir, const std::string& name);

std::uint32_t Le(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size);
std::string Pascal(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t capacity);

struct HudsonMessage {
  std::uint16_t number = 0;
  std::uint16_t first_block = 0;
  std::uint16_t block_count = 0;
  std::uint8_t attribute = 0;
  std::uint8_t board = 0;
  std::string time;
  std::string date;
  std::string to;
  std::string from;
  std::string subject;
  std::string text;  // the blocks' characters, joined
  std::uint16_t index_number = 0;
  std::uint8_t index_board = 0;
  std::string to_index;
};

struct HudsonBase {
  std::uint16_t lowest = 0;
  std::uint16_t highest = 0;
  std::uint16_t total = 0;
  std::array<std::uint16_t, 200> board_counts{};
  std::size_t header_records = 0;
  std::size_t index_records = 0;
  std::size_t to_index_records = 0;
  std::size_t text_blocks = 0;
  std::vector<HudsonMessage> messages;  // in MSGHDR.BBS order
};

// Nothing when a file is missing or MSGINFO.BBS is short.
std::optional<HudsonBase> ReadHudsonBase(const std::string& dir);

struct JamSubfield {
  std::uint16_t id = 0;
  std::string data;
};

struct JamMessage {
  std::uint32_t header_offset = 0;
  std::uint16_t revision = 0;
  std::uint32_t msgid_crc = 0;
  std::uint32_t replycrc = 0;
  std::uint32_t date_written = 0;
  std::uint32_t date_processed = 0;
  std::uint32_t number = 0;
  std::uint32_t attribute = 0;
  std::uint32_t text_offset = 0;
  std::uint32_t text_len = 0;
  std::uint32_t password_crc = 0;
  std::vector<JamSubfield> subfields;
  std::string text;
  std::string Subfield(std::uint16_t id) const;
};

struct JamIndexEntry {
  std::uint32_t to_crc = 0;
  std::uint32_t header_offset = 0;
};

struct JamBase {
  std::uint32_t date_created = 0;
  std::uint32_t mod_counter = 0;
  std::uint32_t active = 0;
  std::uint32_t password_crc = 0;
  std::uint32_t base_number = 0;
  std::size_t text_size = 0;
  std::vector<JamIndexEntry> index;
  std::vector<JamMessage> messages;  // in .JHR order
};

// Nothing when a file is missing, the base header is short or a message
// header is broken.
std::optional<JamBase> ReadJamBase(const std::string& dir, const std::string& base_name);

// A new, empty JAM base as a tosser creates it: the 1024-byte base header
// and empty .JDT and .JDX files.
void CreateJamBase(const std::string& dir, const std::string& base_name, std::uint32_t base_number);

// The CRC that JAM indexes receiver names by (CRC-32, no final inversion),
// worked out bit by bit.
std::uint32_t JamCrc(const std::string& lower_case_text);

}  // namespace vel::msgbase::testing
