#include "msgbase/HudsonWriter.h"

#include <algorithm>
#include <charconv>

#include "msgbase/BaseLock.h"
#include "platform/RunTimeError.h"

namespace vel::msgbase {
namespace {

namespace attr = hudson::attr;

constexpr std::array<const char*, 5> kUpperNames = {"MSGIDX.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS", "MSGHDR.BBS",
                                                    "MSGINFO.BBS"};
constexpr std::array<const char*, 5> kLowerNames = {"msgidx.bbs", "msgtoidx.bbs", "msgtxt.bbs", "msghdr.bbs",
                                                    "msginfo.bbs"};
// The byte just past the MSGINFO.BBS record.
constexpr std::uint64_t kLockOffset = hudson::MsgInfoLayout::kSize;
// Message numbers, block numbers and counters are 16 bits wide.
constexpr std::uint32_t kMax16 = 0xFFFF;
constexpr int kInvalidHandle = 6;
constexpr char kCr = 13;

bool EndsWithSeparator(std::string_view path) {
  return !path.empty() && (path.back() == '\\' || path.back() == '/');
}

int ParseBoard(std::string_view digits_and_spaces) {
  std::string digits;
  for (char ch : digits_and_spaces) {
    if (ch != ' ') digits += ch;
  }
  int board = 0;
  const auto [end, error] = std::from_chars(digits.data(), digits.data() + digits.size(), board);
  if (digits.empty() || error != std::errc{} || end != digits.data() + digits.size()) return 0;
  return board;
}

// Cut to `width` characters or padded on the left with "0".
std::string FixedWidth(std::string_view text, std::size_t width) {
  if (text.size() >= width) return std::string(text.substr(0, width));
  return std::string(width - text.size(), '0') + std::string(text);
}

// Records are appended after the last whole record, as a reader counting
// records sees the file; a torn partial record at the end is written over.
std::uint64_t AppendPosition(const platform::File& file, std::size_t record_size) {
  return file.Size() / record_size * record_size;
}

void WriteAt(platform::File& file, std::uint64_t position, std::span<const std::uint8_t> bytes) {
  file.Seek(position);
  file.Write(bytes);
}

}  // namespace

HudsonWriter::HudsonWriter(platform::FileSystem& files, platform::Clock& clock) : files_(files), clock_(clock) {
  StartMessage();
}

void HudsonWriter::SetBasePath(std::string_view path) {
  board_ = ParseBoard(path.substr(0, std::min<std::size_t>(3, path.size())));
  directory_ = path.size() > 3 ? std::string(path.substr(3)) : std::string();
  if (!EndsWithSeparator(directory_)) directory_ += '\\';
}

std::string HudsonWriter::PathOf(BaseFile file) const { return directory_ + kUpperNames[file]; }

int HudsonWriter::CreateBase() const {
  int result = status::kOk;
  for (BaseFile file : {kIndex, kToIndex, kHeader, kText, kInfo}) {
    // Another node may be creating the same base at this moment: a file it
    // has made already, perhaps with its first message, is left as it is.
    const std::string path = directory_ + kLowerNames[file];
    auto created = files_.TryCreateNew(path);
    if (created.dos_error != 0) {
      if (result == status::kOk && !files_.Exists(path)) result = created.dos_error;
      continue;
    }
    if (file == kInfo) {
      hudson::MsgInfo info;
      info.lowest = 1;
      created.file->Write(EncodeAs<hudson::MsgInfoLayout>(info));
    }
  }
  return result;
}

bool HudsonWriter::IsConsistent() const {
  const auto size = [this](BaseFile file) { return base_[file]->Size(); };
  const std::uint64_t headers = size(kHeader) / hudson::MsgHeaderLayout::kSize;
  return size(kInfo) == hudson::MsgInfoLayout::kSize && size(kIndex) / hudson::MsgIndexLayout::kSize == headers &&
         size(kToIndex) / hudson::MsgToIndexLayout::kSize == headers;
}

int HudsonWriter::OpenBase() {
  CloseBase();
  if (board_ < 1 || board_ > hudson::kBoardCount) return status::kInconsistentBase;
  try {
    const bool has_info = files_.Exists(PathOf(kInfo));
    int others = 0;
    for (BaseFile file : {kIndex, kToIndex, kText, kHeader}) others += files_.Exists(PathOf(file)) ? 1 : 0;
    if (!has_info && others == 0) {
      if (const int created = CreateBase(); created != 0) return created;
    } else if (!has_info || others != 4) {
      return status::kInconsistentBase;
    }
    for (BaseFile file : {kIndex, kToIndex, kText, kHeader, kInfo}) {
      auto opened = OpenShared(files_, PathOf(file));
      if (opened.dos_error != 0) {
        CloseBase();
        return opened.dos_error;
      }
      base_[file] = std::move(opened.file);
    }
    if (const int checked = CheckUnderLock(); checked != status::kOk) {
      CloseBase();
      return checked;
    }
  } catch (const platform::RunTimeError& error) {
    CloseBase();
    return error.code();
  }
  is_open_ = true;
  return status::kOk;
}

// Another node may be appending at this moment: its files agree with each
// other only while nobody holds the lock.
int HudsonWriter::CheckUnderLock() {
  BaseLock lock(*base_[kInfo], kLockOffset, clock_);
  if (const int locked = lock.Acquire(); locked != status::kOk) return locked;
  if (!IsConsistent()) return status::kInconsistentBase;
  RecordBytes<hudson::MsgInfoLayout> bytes{};
  base_[kInfo]->Seek(0);
  if (base_[kInfo]->Read(bytes) != bytes.size()) return status::kReadFailed;
  info_ = DecodeAs<hudson::MsgInfoLayout, hudson::MsgInfo>(bytes);
  return lock.Release();
}

int HudsonWriter::CloseBase() {
  for (BaseFile file : {kIndex, kToIndex, kText, kHeader, kInfo}) base_[file].reset();
  is_open_ = false;
  return status::kOk;
}

void HudsonWriter::StartMessage() {
  text_.assign(kInitialTextBlocks * hudson::kBlockSize, 0);
  block_ = 1;
  block_length_ = 0;
  at_line_start_ = true;
  header_ = hudson::MsgHeader{};
  header_.post_time = "00:00";
  header_.post_date = "00-00-00";
  header_.who_to = "* Blank *";
  header_.who_from = "* Blank *";
  header_.subject = "* Blank *";
}

void HudsonWriter::AppendChar(std::uint8_t ch) {
  if (block_length_ == hudson::kBlockTextSize) {
    // The text stops at the most blocks one header can count.
    if (block_ == kMaxTextBlocks) return;
    text_[(block_ - 1) * hudson::kBlockSize] = static_cast<std::uint8_t>(hudson::kBlockTextSize);
    ++block_;
    if (text_.size() < block_ * hudson::kBlockSize) text_.resize(text_.size() * 2, 0);
    block_length_ = 0;
  }
  // LF and the soft CR (141) leave the line state as it was.
  if (ch == kCr) {
    at_line_start_ = true;
  } else if (ch != '\n' && ch != 141) {
    at_line_start_ = false;
  }
  ++block_length_;
  text_[(block_ - 1) * hudson::kBlockSize + block_length_] = ch;
}

void HudsonWriter::AddLine(std::string_view line) {
  for (char ch : line) AppendChar(static_cast<std::uint8_t>(ch));
  AppendChar(kCr);
}

void HudsonWriter::AddKludge(std::string_view line) { AddLine(line); }
void HudsonWriter::SetFrom(std::string_view name) { header_.who_from = name; }
void HudsonWriter::SetTo(std::string_view name) { header_.who_to = name; }
void HudsonWriter::SetSubject(std::string_view text) { header_.subject = text; }

void HudsonWriter::SetDate(std::string_view mm_dd_yy) {
  std::string date = FixedWidth(mm_dd_yy, 8);
  date[2] = '-';
  date[5] = '-';
  header_.post_date = date;
}

void HudsonWriter::SetTime(std::string_view hh_mm) {
  std::string time = FixedWidth(hh_mm, 5);
  time[2] = ':';
  header_.post_time = time;
}

void HudsonWriter::SetPrivate(bool on) {
  header_.attribute = on ? header_.attribute | attr::kPrivate : header_.attribute & ~attr::kPrivate;
}

void HudsonWriter::SetLocal(bool on) {
  header_.attribute = on ? header_.attribute | attr::kLocal : header_.attribute & ~attr::kLocal;
}

int HudsonWriter::WriteMessage() {
  if (!is_open_) return kInvalidHandle;
  if (!at_line_start_) AppendChar(kCr);
  header_.block_count = static_cast<std::uint16_t>(block_);
  text_[(block_ - 1) * hudson::kBlockSize] = static_cast<std::uint8_t>(block_length_);
  header_.board = static_cast<std::uint8_t>(board_);
  header_.attribute &= ~(attr::kNetOutgoing | attr::kNetMail | attr::kEchoOutgoing);

  BaseLock lock(*base_[kInfo], kLockOffset, clock_);
  if (const int locked = lock.Acquire(); locked != status::kOk) return locked;
  int result = status::kOk;
  try {
    result = AppendUnderLock();
  } catch (const platform::RunTimeError& error) {
    result = error.code();
  }
  const int released = lock.Release();
  if (result == status::kOk) result = released;
  if (result != status::kOk) return result;
  try {
    CommitAll();
  } catch (const platform::RunTimeError& error) {
    result = error.code();
  }
  return result;
}

// The counters are read again here: another node may have appended since the
// base was opened. They are written back only when every append succeeded.
int HudsonWriter::AppendUnderLock() {
  platform::File& info_file = *base_[kInfo];
  RecordBytes<hudson::MsgInfoLayout> bytes{};
  info_file.Seek(0);
  if (info_file.Read(bytes) != bytes.size()) return status::kReadFailed;
  info_ = DecodeAs<hudson::MsgInfoLayout, hudson::MsgInfo>(bytes);

  const std::uint64_t text_blocks = base_[kText]->Size() / hudson::kBlockSize;
  // Every block must stay reachable through a 16-bit block number.
  if (text_blocks > kTextFileFullBlocks || text_blocks + block_ > kMax16 + 1) return status::kBaseFull;
  std::uint16_t& board_count = info_.board_counts[board_ - 1];
  // A 16-bit message number must not wrap to 0.
  if (info_.highest == kMax16 || info_.total == kMax16 || board_count == kMax16) return status::kBaseFull;

  header_.first_block = static_cast<std::uint16_t>(text_blocks);
  ++info_.highest;
  header_.number = info_.highest;
  ++info_.total;
  ++board_count;

  const std::array<std::pair<BaseFile, std::uint64_t>, 4> appends = {{
      {kHeader, AppendPosition(*base_[kHeader], hudson::MsgHeaderLayout::kSize)},
      {kToIndex, AppendPosition(*base_[kToIndex], hudson::MsgToIndexLayout::kSize)},
      {kIndex, AppendPosition(*base_[kIndex], hudson::MsgIndexLayout::kSize)},
      {kText, text_blocks * hudson::kBlockSize},
  }};
  try {
    WriteAt(*base_[kHeader], appends[0].second, EncodeAs<hudson::MsgHeaderLayout>(header_));
    WriteAt(*base_[kToIndex], appends[1].second,
            EncodeAs<hudson::MsgToIndexLayout>(hudson::MsgToIndex{header_.who_to}));
    WriteAt(*base_[kIndex], appends[2].second,
            EncodeAs<hudson::MsgIndexLayout>(hudson::MsgIndex{header_.number, header_.board}));
    WriteAt(*base_[kText], appends[3].second,
            std::span<const std::uint8_t>(text_).first(block_ * hudson::kBlockSize));
  } catch (const platform::RunTimeError&) {
    // The counters stay as they were, so the next message gets this number
    // again: records left behind would give two headers one number and text
    // blocks that two messages claim. The lock is still held, so no other
    // node has appended after them.
    for (const auto& [file, position] : appends) {
      try {
        base_[file]->Truncate(position);
      } catch (const platform::RunTimeError&) {
        // The first failure is the one reported.
      }
    }
    throw;
  }

  info_file.Seek(0);
  info_file.Write(EncodeAs<hudson::MsgInfoLayout>(info_));
  return status::kOk;
}

void HudsonWriter::CommitAll() {
  for (BaseFile file : {kInfo, kText, kHeader, kInfo, kToIndex, kIndex}) base_[file]->Commit();
}

}  // namespace vel::msgbase
