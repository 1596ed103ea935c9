/*
 * Decodes Hudson and JAM message bases from disk into plain structs. Both readers load whole files
 * into memory through ReadBaseFile, which finds them by case-blind name, and then pick the fields
 * out at fixed offsets with Le, Pascal and Slice. Missing files and a broken base structure end in
 * nullopt, while smaller mismatches, such as a short index, are kept in the result for a test to
 * notice. No state is held between calls and no lock is taken, so a result is what the disk held
 * during the reads. CreateJamBase goes the other way and lays down an empty base that ReadJamBase
 * accepts.
 */
#include "msgbase/BaseReader.h"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace vel::msgbase::testing {
namespace {

// The sizes are compared first because this form of std::equal takes its length from the first
// range and would run past a shorter second one. The casts matter since std::tolower is undefined
// for negative char values.
bool SameBlind(const std::string& a, const std::string& b) {
  return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
           return std::tolower(static_cast<unsigned char>(x)) == std::tolower(static_cast<unsigned char>(y));
         });
}

// There is no bounds check: offset + size must not exceed bytes.size(). ReadJamBase compares
// against the file size before each call.
std::vector<std::uint8_t> Slice(const std::vector<std::uint8_t>& bytes, std::size_t offset,
                                std::size_t size) {
  return {bytes.begin() + static_cast<std::ptrdiff_t>(offset),
          bytes.begin() + static_cast<std::ptrdiff_t>(offset + size)};
}

void WriteBytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Low byte first, overwriting in place, so the vector must already reach offset + size. The value
// 0x2EAD1234 becomes 34 12 AD 2E.
void PutLe(std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size, std::uint32_t value) {
  for (std::size_t i = 0; i < size; ++i) bytes[offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

}  // namespace

// The error_code overload turns a missing directory into an empty iteration, hence nullopt instead
// of an exception. If two names differ only in case, the first one in directory order wins, and
// that order is unspecified.
std::optional<std::string> NameOnDisk(const std::string& dir, const std::string& name) {
  std::error_code error;
  for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
    const std::string found = entry.path().filename().string();
    if (SameBlind(found, name)) return found;
  }
  return std::nullopt;
}

std::optional<std::vector<std::uint8_t>> ReadBaseFile(const std::string& dir, const std::string& name) {
  const auto found = NameOnDisk(dir, name);
  if (!found) return std::nullopt;
  std::ifstream in(dir + "/" + *found, std::ios::binary);
  if (!in) return std::nullopt;
  // In blocks: a text file of the largest size a base may reach, read a
  // character at a time, takes seconds under the sanitizers.
  std::vector<std::uint8_t> bytes;
  char block[1 << 16];
  // The last, partly filled read sets the fail state but still reports its bytes in gcount, so
  // both tests are needed. A file of 70000 bytes gives 65536, then 4464 from a failed read, then
  // 0, which ends the loop.
  while (in.read(block, sizeof block) || in.gcount() > 0)
    bytes.insert(bytes.end(), block, block + in.gcount());
  return bytes;
}

// Reading past the end throws std::out_of_range through at(). The result has 32 bits, so size may
// be at most 4.
std::uint32_t Le(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t size) {
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < size; ++i) value |= static_cast<std::uint32_t>(bytes.at(offset + i)) << (8 * i);
  return value;
}

// The stored length is capped at the capacity, so a damaged length byte cannot pull in the
// neighbouring field. The characters themselves are not bounds-checked; the caller has to pass a
// field that lies wholly inside the bytes.
std::string Pascal(const std::vector<std::uint8_t>& bytes, std::size_t offset, std::size_t capacity) {
  const std::size_t length = std::min<std::size_t>(bytes.at(offset), capacity);
  return std::string(bytes.begin() + static_cast<std::ptrdiff_t>(offset + 1),
                     bytes.begin() + static_cast<std::ptrdiff_t>(offset + 1 + length));
}

// MSGINFO.BBS 406 bytes; MSGHDR.BBS 187-byte records; MSGIDX.BBS 3 bytes;
// MSGTOIDX.BBS 36 bytes; MSGTXT.BBS 256-byte blocks.
std::optional<HudsonBase> ReadHudsonBase(const std::string& dir) {
  const auto info = ReadBaseFile(dir, "MSGINFO.BBS");
  const auto hdr = ReadBaseFile(dir, "MSGHDR.BBS");
  const auto idx = ReadBaseFile(dir, "MSGIDX.BBS");
  const auto toidx = ReadBaseFile(dir, "MSGTOIDX.BBS");
  const auto txt = ReadBaseFile(dir, "MSGTXT.BBS");
  // 406 is 6 bytes of counters plus 200 board counts of 2 bytes. The other four files may be
  // empty, which is a valid base without messages.
  if (!info || !hdr || !idx || !toidx || !txt || info->size() < 406) return std::nullopt;
  HudsonBase base;
  base.lowest = static_cast<std::uint16_t>(Le(*info, 0, 2));
  base.highest = static_cast<std::uint16_t>(Le(*info, 2, 2));
  base.total = static_cast<std::uint16_t>(Le(*info, 4, 2));
  for (std::size_t b = 0; b < 200; ++b)
    base.board_counts[b] = static_cast<std::uint16_t>(Le(*info, 6 + 2 * b, 2));
  // Integer division drops a torn record at the end: 187 + 100 bytes count as one header.
  base.header_records = hdr->size() / 187;
  base.index_records = idx->size() / 3;
  base.to_index_records = toidx->size() / 36;
  base.text_blocks = txt->size() / 256;
  for (std::size_t n = 0; n < base.header_records; ++n) {
    const std::size_t at = n * 187;
    HudsonMessage m;
    m.number = static_cast<std::uint16_t>(Le(*hdr, at + 0, 2));
    m.first_block = static_cast<std::uint16_t>(Le(*hdr, at + 8, 2));
    m.block_count = static_cast<std::uint16_t>(Le(*hdr, at + 10, 2));
    m.attribute = static_cast<std::uint8_t>(Le(*hdr, at + 24, 1));
    m.board = static_cast<std::uint8_t>(Le(*hdr, at + 26, 1));
    m.time = Pascal(*hdr, at + 27, 5);
    m.date = Pascal(*hdr, at + 33, 8);
    m.to = Pascal(*hdr, at + 42, 35);
    m.from = Pascal(*hdr, at + 78, 35);
    m.subject = Pascal(*hdr, at + 114, 72);
    // The sum is formed in std::size_t because first block plus count can exceed 16 bits. Blocks
    // beyond the end of the text file are skipped, which leaves the text short instead of failing
    // the read.
    for (std::size_t block = m.first_block; block < std::size_t(m.first_block) + m.block_count; ++block) {
      if (block >= base.text_blocks) break;
      m.text += Pascal(*txt, block * 256, 255);
    }
    // Index records belong to headers by position alone. Where the index is shorter, number and
    // board stay 0, so a comparison with the header shows the gap.
    if (n < base.index_records) {
      m.index_number = static_cast<std::uint16_t>(Le(*idx, n * 3, 2));
      m.index_board = static_cast<std::uint8_t>(Le(*idx, n * 3 + 2, 1));
    }
    if (n < base.to_index_records) m.to_index = Pascal(*toidx, n * 36, 35);
    base.messages.push_back(std::move(m));
  }
  return base;
}

// The first match wins. A missing subfield and one with empty data both give an empty string.
std::string JamMessage::Subfield(std::uint16_t id) const {
  for (const JamSubfield& field : subfields) {
    if (field.id == id) return field.data;
  }
  return {};
}

// Base header: "JAM\0", created, modcounter, active, password CRC, base
// number, 1000 reserved. Message header: 76 bytes, subfields of
// (id 2, id high 2, length 4, data). Index: (to CRC 4, header offset 4).
std::optional<JamBase> ReadJamBase(const std::string& dir, const std::string& base_name) {
  const auto jhr = ReadBaseFile(dir, base_name + ".JHR");
  const auto jdt = ReadBaseFile(dir, base_name + ".JDT");
  const auto jdx = ReadBaseFile(dir, base_name + ".JDX");
  if (!jhr || !jdt || !jdx || jhr->size() < 1024) return std::nullopt;
  if (Slice(*jhr, 0, 4) != std::vector<std::uint8_t>{'J', 'A', 'M', 0}) return std::nullopt;
  JamBase base;
  base.date_created = Le(*jhr, 4, 4);
  base.mod_counter = Le(*jhr, 8, 4);
  base.active = Le(*jhr, 12, 4);
  base.password_crc = Le(*jhr, 16, 4);
  base.base_number = Le(*jhr, 20, 4);
  base.text_size = jdt->size();
  for (std::size_t at = 0; at + 8 <= jdx->size(); at += 8)
    base.index.push_back({Le(*jdx, at, 4), Le(*jdx, at + 4, 4)});
  std::size_t at = 1024;
  // Messages must lie back to back from offset 1024, each starting where the subfields of the
  // previous one end. A gap, stray bytes or a cut header fails the signature or size test and
  // rejects the whole base.
  while (at < jhr->size()) {
    if (at + 76 > jhr->size() || Slice(*jhr, at, 4) != std::vector<std::uint8_t>{'J', 'A', 'M', 0}) {
      return std::nullopt;
    }
    JamMessage m;
    m.header_offset = static_cast<std::uint32_t>(at);
    m.revision = static_cast<std::uint16_t>(Le(*jhr, at + 4, 2));
    const std::uint32_t subfield_len = Le(*jhr, at + 8, 4);
    m.msgid_crc = Le(*jhr, at + 16, 4);
    m.replycrc = Le(*jhr, at + 20, 4);
    m.date_written = Le(*jhr, at + 36, 4);
    m.date_processed = Le(*jhr, at + 44, 4);
    m.number = Le(*jhr, at + 48, 4);
    m.attribute = Le(*jhr, at + 52, 4);
    m.text_offset = Le(*jhr, at + 60, 4);
    m.text_len = Le(*jhr, at + 64, 4);
    m.password_crc = Le(*jhr, at + 68, 4);
    const std::size_t end = at + 76 + subfield_len;
    if (end > jhr->size()) return std::nullopt;
    // A subfield with 5 bytes of data advances by 13. A remainder under 8 bytes cannot hold a
    // subfield header and is passed over, as the next message starts at end regardless.
    for (std::size_t sf = at + 76; sf + 8 <= end;) {
      const auto id = static_cast<std::uint16_t>(Le(*jhr, sf, 2));
      const std::uint32_t len = Le(*jhr, sf + 4, 4);
      if (sf + 8 + len > end) return std::nullopt;
      const auto data = Slice(*jhr, sf + 8, len);
      m.subfields.push_back({id, std::string(data.begin(), data.end())});
      sf += 8 + len;
    }
    // A text range outside the .JDT file leaves the text empty, but the offset and length stay in
    // the message for a test to check.
    if (std::size_t(m.text_offset) + m.text_len <= jdt->size()) {
      const auto text = Slice(*jdt, m.text_offset, m.text_len);
      m.text.assign(text.begin(), text.end());
    }
    base.messages.push_back(std::move(m));
    at = end;
  }
  return base;
}

void CreateJamBase(const std::string& dir, const std::string& base_name, std::uint32_t base_number) {
  // The zero fill also supplies the fourth signature byte and leaves the active count and
  // modification counter at 0.
  std::vector<std::uint8_t> header(1024, 0);
  header[0] = 'J';
  header[1] = 'A';
  header[2] = 'M';
  PutLe(header, 4, 4, 0x2EAD1234u);
  PutLe(header, 20, 4, base_number);
  WriteBytes(dir + "/" + base_name + ".jhr", header);
  WriteBytes(dir + "/" + base_name + ".jdt", {});
  WriteBytes(dir + "/" + base_name + ".jdx", {});
}

// The caller must lower-case the text beforehand. Each step shifts the lowest bit out and applies
// the reflected polynomial when that bit was set.
std::uint32_t JamCrc(const std::string& lower_case_text) {
  std::uint32_t crc = 0xFFFFFFFFu;
  for (unsigned char ch : lower_case_text) {
    crc ^= ch;
    for (int bit = 0; bit < 8; ++bit) crc = (crc & 1) != 0 ? (crc >> 1) ^ 0xEDB88320u : crc >> 1;
  }
  return crc;
}

}  // namespace vel::msgbase::testing
