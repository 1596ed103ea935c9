#include "msgbase/JamWriter.h"

#include <algorithm>
#include <array>

#include "common/NameChecksum.h"
#include "msgbase/BaseLock.h"
#include "platform/Clock.h"
#include "platform/RunTimeError.h"

namespace vel::msgbase {
namespace {

constexpr std::uint64_t kLockOffset = 0;
constexpr std::uint64_t kLockLength = 1;
// Both fields of an index record of a deleted message.
constexpr std::uint32_t kDeletedIndex = 0xFFFFFFFFu;
constexpr std::uint64_t kIndexChunkRecords = 512;
constexpr std::uint64_t kMax32 = 0xFFFFFFFFu;
constexpr int kInvalidHandle = 6;
constexpr std::size_t kMaxName = 65;
constexpr std::size_t kMaxSubject = 100;
constexpr std::size_t kMaxPid = 40;
constexpr char kCr = 13;

struct KludgeKind {
  std::string_view keyword;
  std::uint16_t subfield;
};
// Other control lines are kept whole as FTS kludges.
constexpr std::array<KludgeKind, 3> kKludgeKinds = {
    {{"PID", jam::subfield::kPid}, {"MSGID", jam::subfield::kMsgId}, {"REPLY", jam::subfield::kReplyId}}};

std::string Cut(std::string_view text, std::size_t max) { return std::string(text.substr(0, max)); }

std::string LowerAscii(std::string_view text) {
  std::string lower(text);
  for (char& ch : lower) {
    if (ch >= 'A' && ch <= 'Z') ch = static_cast<char>(ch - 'A' + 'a');
  }
  return lower;
}

// The value of a control line after its keyword: leading ":" and spaces and
// trailing spaces removed.
std::string_view KludgeValue(std::string_view rest) {
  const auto first = rest.find_first_not_of(": ");
  if (first == std::string_view::npos) return {};
  rest.remove_prefix(first);
  return rest.substr(0, rest.find_last_not_of(' ') + 1);
}

// False when the subfield does not fit the area and is left out.
bool AddSubfield(std::vector<std::uint8_t>& area, std::uint16_t id, std::string_view data) {
  if (area.size() + jam::SubfieldHeadLayout::kSize + data.size() >= JamWriter::kSubfieldAreaSize)
    return false;
  const auto bytes = jam::EncodeSubfield(id, data);
  area.insert(area.end(), bytes.begin(), bytes.end());
  return true;
}

std::uint32_t JamTimeOf(const platform::LocalTime& t) {
  return jam::JamTime(t.year, t.month, t.day, t.hour, t.minute, t.second);
}

}  // namespace

JamWriter::JamWriter(platform::FileSystem& files, platform::Clock& clock) : files_(files), clock_(clock) {
  StartMessage();
}

JamWriter::~JamWriter() { DiscardSpill(); }

void JamWriter::SetBasePath(std::string_view path) { base_path_ = Cut(path, kMaxBasePath); }

int JamWriter::OpenBase() {
  CloseBase();
  try {
    auto jhr = OpenShared(files_, clock_, base_path_ + ".JHR");
    if (jhr.dos_error != 0) return jhr.dos_error;
    RecordBytes<jam::BaseHeaderLayout> bytes{};
    if (jhr.file->Read(bytes) != bytes.size()) return status::kInconsistentBase;
    base_header_ = DecodeAs<jam::BaseHeaderLayout, jam::BaseHeader>(bytes);
    if (base_header_.signature != jam::kSignature) return status::kInconsistentBase;
    auto jdx = OpenShared(files_, clock_, base_path_ + ".JDX");
    if (jdx.dos_error != 0) return jdx.dos_error;
    auto jdt = OpenShared(files_, clock_, base_path_ + ".JDT");
    if (jdt.dos_error == platform::doserr::kFileNotFound &&
        jhr.file->Size() == jam::BaseHeaderLayout::kSize && jdx.file->Size() == 0) {
      // A message reader that scans an area makes the header and index files
      // of an empty base but leaves the text file to the first writer.
      // Named like the header file, whose name differs only in the extension.
      std::string text_path = jhr.file->host_path();
      const bool lower = text_path.ends_with(".jhr");
      text_path.replace(text_path.size() - 3, 3, lower ? "jdt" : "JDT");
      files_.TryCreateNew(text_path);
      jdt = OpenShared(files_, clock_, base_path_ + ".JDT");
    }
    if (jdt.dos_error != 0) return jdt.dos_error;
    jhr_ = std::move(jhr.file);
    jdt_ = std::move(jdt.file);
    jdx_ = std::move(jdx.file);
    BaseLock lock(*jhr_, kLockOffset, kLockLength, clock_);
    int result = lock.Acquire();
    if (result == status::kOk) result = CheckBase();
    const int released = lock.Release();
    if (result == status::kOk) result = released;
    if (result != status::kOk) CloseBase();
    return result;
  } catch (const platform::RunTimeError& error) {
    CloseBase();
    return error.code();
  }
}

// The message headers from the one the last live index record points at to
// the end of the .JHR file must be whole, and the .JDT file must hold their
// texts: a header or text appended after a cut file would land on an older
// message. A torn last index record is written over only when no header
// that it may have belonged to follows the indexed ones. The index is read
// from its end, only as far back as its last live record.
int JamWriter::CheckBase() {
  const std::uint64_t jhr_size = jhr_->Size();
  const std::uint64_t jdx_size = jdx_->Size();
  const std::uint64_t jdt_size = jdt_->Size();
  std::uint64_t walk_from = jam::BaseHeaderLayout::kSize;
  bool indexed = false;
  std::vector<std::uint8_t> chunk;
  for (std::uint64_t end = jdx_size / jam::IndexRecordLayout::kSize; end > 0 && !indexed;) {
    const std::uint64_t begin = end > kIndexChunkRecords ? end - kIndexChunkRecords : 0;
    chunk.resize((end - begin) * jam::IndexRecordLayout::kSize);
    jdx_->Seek(begin * jam::IndexRecordLayout::kSize);
    if (jdx_->Read(chunk) != chunk.size()) return status::kReadFailed;
    for (std::size_t at = chunk.size(); at > 0 && !indexed; at -= jam::IndexRecordLayout::kSize) {
      RecordBytes<jam::IndexRecordLayout> bytes{};
      std::copy_n(chunk.begin() + static_cast<std::ptrdiff_t>(at - bytes.size()), bytes.size(),
                  bytes.begin());
      const auto record = DecodeAs<jam::IndexRecordLayout, jam::IndexRecord>(bytes);
      if (record.header_offset == kDeletedIndex) continue;
      walk_from = record.header_offset;
      indexed = true;
    }
    end = begin;
  }
  if (walk_from < jam::BaseHeaderLayout::kSize) return status::kInconsistentBase;
  const bool torn_index = jdx_size % jam::IndexRecordLayout::kSize != 0;
  for (std::uint64_t offset = walk_from; offset < jhr_size || indexed;) {
    RecordBytes<jam::MessageHeaderLayout> bytes{};
    jhr_->Seek(offset);
    if (jhr_->Read(bytes) != bytes.size()) return status::kInconsistentBase;
    const auto header = DecodeAs<jam::MessageHeaderLayout, jam::MessageHeader>(bytes);
    const std::uint64_t end = offset + jam::MessageHeaderLayout::kSize + header.subfield_len;
    if (header.signature != jam::kSignature || end > jhr_size) return status::kInconsistentBase;
    if (std::uint64_t{header.text_offset} + header.text_len > jdt_size) return status::kInconsistentBase;
    if (torn_index && !indexed && (header.attribute & jam::attr::kDeleted) == 0)
      return status::kInconsistentBase;
    indexed = false;
    offset = end;
  }
  return status::kOk;
}

int JamWriter::CloseBase() {
  jhr_.reset();
  jdt_.reset();
  jdx_.reset();
  return status::kOk;
}

void JamWriter::StartMessage() {
  DiscardSpill();
  text_buffer_.clear();
  text_buffer_.reserve(kTextBufferSize);
  text_length_ = 0;
  spilled_length_ = 0;
  text_error_ = 0;
  line_open_ = false;
  header_ = jam::MessageHeader{};
  header_.msgid_crc = jam::kNoCrc;
  header_.replycrc = jam::kNoCrc;
  header_.password_crc = jam::kNoCrc;
  subfields_.clear();
  to_.clear();
  from_.clear();
  subject_.clear();
  const platform::LocalTime now = clock_.Now();
  date_ = MessageDateText(now);
  time_ = Cut(MessageTimeText(now), 5);
}

void JamWriter::SpillBuffer() {
  try {
    if (!spill_) {
      auto [file, name] = files_.CreateUnique("");
      spill_ = std::move(file);
      spill_name_ = std::move(name);
    }
    spill_->SeekEnd();
    spill_->Write(text_buffer_);
    spilled_length_ = static_cast<std::uint32_t>(spill_->Size());
    text_buffer_.clear();
  } catch (const platform::RunTimeError& error) {
    text_error_ = error.code();
  }
}

void JamWriter::DiscardSpill() noexcept {
  if (!spill_name_) return;
  spill_.reset();
  try {
    files_.Delete(*spill_name_);
  } catch (...) {
    // A temporary file left behind harms nobody.
  }
  spill_name_.reset();
}

void JamWriter::AppendChar(std::uint8_t ch) {
  if (ch == kCr) {
    line_open_ = false;
  } else if (ch != '\n') {
    line_open_ = true;
  }
  if (text_error_ != 0) return;
  if (text_buffer_.size() == kTextBufferSize) {
    SpillBuffer();
    if (text_error_ != 0) return;
  }
  text_buffer_.push_back(ch);
  ++text_length_;
}

void JamWriter::AddLine(std::string_view line) {
  for (char ch : line) AppendChar(static_cast<std::uint8_t>(ch));
  AppendChar(kCr);
}

void JamWriter::AddKludge(std::string_view line) {
  if (!line.empty() && line.front() == '\x01') line.remove_prefix(1);
  for (const KludgeKind& kind : kKludgeKinds) {
    if (line.starts_with(kind.keyword)) {
      std::string_view value = KludgeValue(line.substr(kind.keyword.size()));
      if (kind.subfield == jam::subfield::kPid) value = value.substr(0, kMaxPid);
      // Readers that link replies find a message by the JAM CRC of its
      // MSGID and of the REPLY it answers, kept in the fixed header.
      if (!AddSubfield(subfields_, kind.subfield, value)) return;
      if (kind.subfield == jam::subfield::kMsgId) header_.msgid_crc = NameChecksum(LowerAscii(value));
      if (kind.subfield == jam::subfield::kReplyId) header_.replycrc = NameChecksum(LowerAscii(value));
      return;
    }
  }
  AddSubfield(subfields_, jam::subfield::kFtsKludge, line);
}

void JamWriter::SetFrom(std::string_view name) { from_ = Cut(name, kMaxName); }
void JamWriter::SetTo(std::string_view name) { to_ = Cut(name, kMaxName); }
void JamWriter::SetSubject(std::string_view text) { subject_ = Cut(text, kMaxSubject); }
void JamWriter::SetDate(std::string_view mm_dd_yy) { date_ = Cut(mm_dd_yy, 8); }
void JamWriter::SetTime(std::string_view hh_mm) { time_ = Cut(hh_mm, 5); }

void JamWriter::SetPrivate(bool on) {
  header_.attribute = on ? header_.attribute | jam::attr::kPrivate : header_.attribute & ~jam::attr::kPrivate;
}

void JamWriter::SetLocal(bool on) {
  header_.attribute = on ? header_.attribute | jam::attr::kLocal : header_.attribute & ~jam::attr::kLocal;
}

int JamWriter::WriteMessage() {
  if (!jhr_) return kInvalidHandle;
  if (text_error_ != 0) {
    DiscardSpill();
    return text_error_;
  }
  // JAM text lines end with CR alone; readers take an LF as part of the text.
  if (line_open_) AppendChar(kCr);
  header_.signature = jam::kSignature;
  header_.revision = 1;
  header_.attribute |= jam::attr::kTypeLocal;
  header_.date_processed = JamTimeOf(clock_.Now());
  header_.date_written = jam::JamTimeOfTexts(date_, time_);

  BaseLock lock(*jhr_, kLockOffset, kLockLength, clock_);
  int result = lock.Acquire();
  if (result == status::kOk) {
    try {
      RecordBytes<jam::BaseHeaderLayout> bytes{};
      jhr_->Seek(0);
      if (jhr_->Read(bytes) != bytes.size()) {
        result = status::kInconsistentBase;
      } else {
        base_header_ = DecodeAs<jam::BaseHeaderLayout, jam::BaseHeader>(bytes);
        if (base_header_.signature != jam::kSignature) result = status::kInconsistentBase;
      }
      if (result == status::kOk) result = CheckBase();
      if (result == status::kOk) {
        result = AppendUnderLock();
        // The header goes back also after a failed append, with the counters
        // as they were.
        jhr_->Seek(0);
        jhr_->Write(EncodeAs<jam::BaseHeaderLayout>(base_header_));
      }
    } catch (const platform::RunTimeError& error) {
      if (result == status::kOk) result = error.code();
    }
    const int released = lock.Release();
    if (result == status::kOk) result = released;
  }
  DiscardSpill();
  return result;
}

// Sizes are taken here, under the lock: another node may have appended since
// the base was opened.
int JamWriter::AppendUnderLock() {
  const std::uint64_t text_offset = jdt_->Size();
  const std::uint64_t index_records = jdx_->Size() / jam::IndexRecordLayout::kSize;
  const std::uint64_t header_offset = jhr_->Size();
  // Readers number a message as the base number plus its index position, and
  // JAM numbers from 1: an empty base whose header says 0 gets 1 there with
  // its first message. A base with messages keeps its number, which they
  // already follow.
  const bool numbers_from_zero = index_records == 0 && base_header_.base_msg_num == 0;
  const std::uint64_t base_number = numbers_from_zero ? 1 : base_header_.base_msg_num;
  // Offsets and numbers are 32 bits wide.
  if (text_offset + text_length_ > kMax32 ||
      header_offset + jam::MessageHeaderLayout::kSize + kSubfieldAreaSize > kMax32 ||
      index_records + base_number > kMax32) {
    return status::kBaseFull;
  }
  header_.text_offset = static_cast<std::uint32_t>(text_offset);
  header_.message_number = static_cast<std::uint32_t>(index_records + base_number);
  header_.text_len = text_length_;

  std::vector<std::uint8_t> area = subfields_;
  if (!to_.empty()) AddSubfield(area, jam::subfield::kReceiverName, to_);
  if (!from_.empty()) AddSubfield(area, jam::subfield::kSenderName, from_);
  if (!subject_.empty()) AddSubfield(area, jam::subfield::kSubject, subject_);
  header_.subfield_len = static_cast<std::uint32_t>(area.size());
  const auto fixed = EncodeAs<jam::MessageHeaderLayout>(header_);
  area.insert(area.begin(), fixed.begin(), fixed.end());

  try {
    AppendText(*jdt_);
    jdx_->Seek(index_records * jam::IndexRecordLayout::kSize);
    jdx_->Write(EncodeAs<jam::IndexRecordLayout>(
        jam::IndexRecord{NameChecksum(LowerAscii(to_)), static_cast<std::uint32_t>(header_offset)}));
    jhr_->Seek(header_offset);
    jhr_->Write(area);
  } catch (const platform::RunTimeError&) {
    // An index record left behind would point at the place where the next
    // message's header goes, and number that message one too high. The lock
    // is still held, so no other node has appended after them.
    const std::array<std::pair<platform::File*, std::uint64_t>, 3> ends = {
        {{&*jdt_, text_offset},
         {&*jdx_, index_records * jam::IndexRecordLayout::kSize},
         {&*jhr_, header_offset}}};
    for (const auto& [file, size] : ends) {
      try {
        file->Truncate(size);
      } catch (const platform::RunTimeError&) {
        // The first failure is the one reported.
      }
    }
    throw;
  }

  ++base_header_.active_msgs;
  ++base_header_.mod_counter;
  if (numbers_from_zero) base_header_.base_msg_num = 1;
  return status::kOk;
}

void JamWriter::AppendText(platform::File& jdt) {
  jdt.SeekEnd();
  if (!spill_) {
    jdt.Write(text_buffer_);
    return;
  }
  spill_->SeekEnd();
  spill_->Write(text_buffer_);
  spill_->Seek(0);
  std::vector<std::uint8_t> chunk(kSpillCopyChunk);
  while (const std::size_t n = spill_->Read(chunk)) jdt.Write(std::span<const std::uint8_t>(chunk).first(n));
}

}  // namespace vel::msgbase
