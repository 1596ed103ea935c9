#include "msgbase/HudsonWriter.h"

#include <algorithm>
#include <charconv>

#include "msgbase/BaseLock.h"
#include "platform/Clock.h"
#include "platform/RunTimeError.h"

namespace vel::msgbase {
namespace {

namespace attr = hudson::attr;

constexpr std::array<const char*, 5> kUpperNames = {"MSGIDX.BBS", "MSGTOIDX.BBS", "MSGTXT.BBS", "MSGHDR.BBS",
                                                    "MSGINFO.BBS"};
constexpr std::array<const char*, 5> kLowerNames = {"msgidx.bbs", "msgtoidx.bbs", "msgtxt.bbs", "msghdr.bbs",
                                                    "msginfo.bbs"};
// The byte just past the MSGINFO.BBS record, and the one after it: RemoteAccess
// locks the first, a widely used message editor the second, so the door holds
// both and excludes either.
constexpr std::uint64_t kLockOffset = hudson::MsgInfoLayout::kSize;
constexpr std::uint64_t kLockLength = 2;
// Not a status: the base is being created by another node; wait and retry.
constexpr int kBeingCreated = -1;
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

HudsonWriter::HudsonWriter(platform::FileSystem& files, platform::Clock& clock)
    : files_(files), clock_(clock) {
  StartMessage();
}

void HudsonWriter::SetBasePath(std::string_view path) {
  board_ = ParseBoard(path.substr(0, std::min<std::size_t>(3, path.size())));
  directory_ = path.size() > 3 ? std::string(path.substr(3)) : std::string();
  if (!EndsWithSeparator(directory_)) directory_ += '\\';
}

std::string HudsonWriter::PathOf(BaseFile file) const { return directory_ + kUpperNames[file]; }

// MSGINFO.BBS comes first and is locked until the other four exist, so that
// a node opening the base meanwhile waits instead of finding half a base.
// Another node may be creating the same base at this moment: a file it has
// made already, perhaps with its first message, is left as it is.
int HudsonWriter::CreateBase() {
  auto info = files_.TryCreateNew(directory_ + kLowerNames[kInfo]);
  if (info.dos_error != 0) return files_.Exists(PathOf(kInfo)) ? kBeingCreated : info.dos_error;
  BaseLock lock(*info.file, kLockOffset, kLockLength, clock_);
  if (const int locked = lock.Acquire(); locked != status::kOk) return locked;
  hudson::MsgInfo record;
  record.lowest = 1;
  info.file->Write(EncodeAs<hudson::MsgInfoLayout>(record));
  int result = status::kOk;
  for (BaseFile file : {kIndex, kToIndex, kHeader, kText}) {
    const std::string path = directory_ + kLowerNames[file];
    auto created = files_.TryCreateNew(path);
    if (created.dos_error != 0 && result == status::kOk && !files_.Exists(path)) result = created.dos_error;
  }
  const int released = lock.Release();
  return result != status::kOk ? result : released;
}

// Every file that is there is empty, and MSGINFO.BBS has no record yet or a
// file is missing: what another node leaves while it creates the base.
bool HudsonWriter::LooksBeingCreated() const {
  bool all_there = true;
  for (BaseFile file : {kIndex, kToIndex, kText, kHeader}) {
    const auto size = files_.SizeOf(PathOf(file));
    if (!size) {
      all_there = false;
    } else if (*size != 0) {
      return false;
    }
  }
  const auto info_size = files_.SizeOf(PathOf(kInfo));
  return !all_there || !info_size || *info_size == 0;
}

// The sizes agree, the counters are not behind the last header and the text
// file holds every block the last header claims; otherwise a new message
// would reuse a number or land in an older message's blocks.
int HudsonWriter::CheckBase() {
  const auto size = [this](BaseFile file) { return base_[file]->Size(); };
  const std::uint64_t headers = size(kHeader) / hudson::MsgHeaderLayout::kSize;
  if (size(kInfo) != hudson::MsgInfoLayout::kSize ||
      size(kIndex) / hudson::MsgIndexLayout::kSize != headers ||
      size(kToIndex) / hudson::MsgToIndexLayout::kSize != headers) {
    return status::kInconsistentBase;
  }
  RecordBytes<hudson::MsgInfoLayout> info_bytes{};
  base_[kInfo]->Seek(0);
  if (base_[kInfo]->Read(info_bytes) != info_bytes.size()) return status::kReadFailed;
  info_ = DecodeAs<hudson::MsgInfoLayout, hudson::MsgInfo>(info_bytes);
  if (headers == 0) return status::kOk;
  RecordBytes<hudson::MsgHeaderLayout> header_bytes{};
  base_[kHeader]->Seek((headers - 1) * hudson::MsgHeaderLayout::kSize);
  if (base_[kHeader]->Read(header_bytes) != header_bytes.size()) return status::kReadFailed;
  const auto last = DecodeAs<hudson::MsgHeaderLayout, hudson::MsgHeader>(header_bytes);
  const std::uint64_t text_end = (std::uint64_t{last.first_block} + last.block_count) * hudson::kBlockSize;
  if (info_.highest < last.number || size(kText) < text_end) return status::kInconsistentBase;
  return status::kOk;
}

int HudsonWriter::OpenBase() {
  CloseBase();
  if (board_ < 1 || board_ > hudson::kBoardCount) return status::kInconsistentBase;
  try {
    for (int attempt = 1;; ++attempt) {
      const int result = TryOpenBase();
      if (result != kBeingCreated) {
        if (result != status::kOk) CloseBase();
        is_open_ = result == status::kOk;
        return result;
      }
      CloseBase();
      // A creation that never finishes is damage after all.
      if (attempt == kLockAttempts) return status::kInconsistentBase;
      clock_.SleepMs(kLockRetryDelay_ms);
    }
  } catch (const platform::RunTimeError& error) {
    CloseBase();
    return error.code();
  }
}

int HudsonWriter::TryOpenBase() {
  // The others are looked at first: a creator makes MSGINFO.BBS before them,
  // so when it is missing after them, they were there without it.
  bool others = false;
  for (BaseFile file : {kIndex, kToIndex, kText, kHeader}) others = others || files_.Exists(PathOf(file));
  if (!files_.Exists(PathOf(kInfo))) {
    if (others) return LooksBeingCreated() ? kBeingCreated : status::kInconsistentBase;
    if (const int created = CreateBase(); created != status::kOk) return created;
  }
  auto info = OpenShared(files_, clock_, PathOf(kInfo));
  if (info.dos_error != 0)
    return info.dos_error == platform::doserr::kFileNotFound ? kBeingCreated : info.dos_error;
  base_[kInfo] = std::move(info.file);
  // Another node may be creating or appending at this moment: the files agree
  // with each other only while nobody holds the lock.
  BaseLock lock(*base_[kInfo], kLockOffset, kLockLength, clock_);
  if (const int locked = lock.Acquire(); locked != status::kOk) return locked;
  if (LooksBeingCreated()) return kBeingCreated;
  for (BaseFile file : {kIndex, kToIndex, kText, kHeader}) {
    if (!files_.Exists(PathOf(file))) return status::kInconsistentBase;
    auto opened = OpenShared(files_, clock_, PathOf(file));
    if (opened.dos_error != 0) return opened.dos_error;
    base_[file] = std::move(opened.file);
  }
  if (const int checked = CheckBase(); checked != status::kOk) return checked;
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

  BaseLock lock(*base_[kInfo], kLockOffset, kLockLength, clock_);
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

// The base is checked and its counters read again here: another node may have
// appended since the base was opened. They are written back only when every
// append succeeded.
int HudsonWriter::AppendUnderLock() {
  if (const int checked = CheckBase(); checked != status::kOk) return checked;
  platform::File& info_file = *base_[kInfo];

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
