#pragma once
// Fixed-size records read from and written to files by record number.

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "common/RecordLayout.h"
#include "platform/Files.h"
#include "platform/RunTimeError.h"

namespace vel::record {

// Record `index` (from 0) of a file of Size-byte records. A file that ends
// inside the record is a disk read error, as for a typed file on DOS.
template <std::size_t Size>
std::array<std::uint8_t, Size> ReadFileRecord(platform::File& file, std::size_t index) {
  std::array<std::uint8_t, Size> bytes{};
  file.Seek(static_cast<std::uint64_t>(index) * Size);
  if (file.Read(bytes) != Size) {
    throw platform::RunTimeError(platform::doserr::kDiskReadError,
                                 "record past the end of " + file.host_path());
  }
  return bytes;
}

// The whole records from the start of the file, at most max_count; a partial
// record at the end is left unread.
template <std::size_t Size>
std::vector<std::array<std::uint8_t, Size>> ReadWholeFileRecords(platform::File& file,
                                                                 std::size_t max_count) {
  const std::uint64_t whole = file.Size() / Size;
  const std::size_t count = whole < max_count ? static_cast<std::size_t>(whole) : max_count;
  std::vector<std::array<std::uint8_t, Size>> records;
  records.reserve(count);
  for (std::size_t i = 0; i < count; ++i) records.push_back(ReadFileRecord<Size>(file, i));
  return records;
}

inline void WriteFileRecord(platform::File& file, std::size_t index, std::span<const std::uint8_t> bytes) {
  file.Seek(static_cast<std::uint64_t>(index) * bytes.size());
  file.Write(bytes);
}

// A file of at most Count records of one type, all of Size bytes, laid out
// by Layout (RecordLayout.h): the one reader and writer of the suite's
// record files (Macro.Cfg, NoPage.Cfg).
template <class Record, class Layout, std::size_t Size, std::size_t Count>
struct RecordFileOf {
  // A short input (a file that ends early) reads as if the missing bytes were 0.
  static Record Decode(std::span<const std::uint8_t> bytes) {
    const auto padded = PadToSize<Size>(bytes);
    Record record;
    DecodeRecord<Layout>(std::span<const std::uint8_t, Size>(padded), record);
    return record;
  }
  static std::array<std::uint8_t, Size> Encode(const Record& record) {
    return EncodeRecord<Layout, Record, Size>(record);
  }
  // The whole records from the file's start, at most Count.
  static std::vector<Record> ReadAll(platform::File& file) {
    std::vector<Record> out;
    for (const auto& bytes : ReadWholeFileRecords<Size>(file, Count)) out.push_back(Decode(bytes));
    return out;
  }
  static Record ReadAt(platform::File& file, std::size_t index) {
    return Decode(ReadFileRecord<Size>(file, index));
  }
  static void WriteAt(platform::File& file, std::size_t index, const Record& record) {
    WriteFileRecord(file, index, Encode(record));
  }
};

// The lock every writer of a shared record file (Macro.Cfg, NoPage.Cfg)
// takes while it writes: the bytes of records first .. first + count - 1,
// taken once as one region when made, given back when it goes. Nobody holds
// it for longer than one writer's change of those records, so that another
// node finding it taken tries another record or again a moment later.
// Readers take no lock.
class RecordLock {
 public:
  RecordLock(platform::File& file, std::size_t record_size, std::size_t first, std::size_t count = 1)
      : file_(file),
        offset_(static_cast<std::uint64_t>(first) * record_size),
        length_(static_cast<std::uint64_t>(count) * record_size),
        held_(file.LockRegion(offset_, length_) == 0) {}
  ~RecordLock() {
    if (held_) file_.UnlockRegion(offset_, length_);
  }
  RecordLock(const RecordLock&) = delete;
  RecordLock& operator=(const RecordLock&) = delete;
  // False when another holder has any of the bytes locked.
  bool held() const { return held_; }

 private:
  platform::File& file_;
  std::uint64_t offset_;
  std::uint64_t length_;
  bool held_;
};

// The identification text a record of the suite's files begins with:
// "Velmora v3.80" and what the file is, padded with spaces to 80.
std::array<char, 80> SuiteHeaderText(std::string_view what);

}  // namespace vel::record
