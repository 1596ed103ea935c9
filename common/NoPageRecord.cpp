/*
 * Converts quiet-user records between stored bytes and NoPageRecord and reads or writes them in an
 * open file, with the record template doing the work for the layout given.
 */
#include "common/NoPageRecord.h"

#include "common/RecordFile.h"

namespace vel {

namespace {
using NoPageFile =
    record::RecordFileOf<NoPageRecord, NoPageRecordLayout, kNoPageRecordSize, kNoPageRecordCount>;
}  // namespace

NoPageRecord ReadNoPageRecord(std::span<const std::uint8_t> bytes) { return NoPageFile::Decode(bytes); }

std::array<std::uint8_t, kNoPageRecordSize> WriteNoPageRecord(const NoPageRecord& record) {
  return NoPageFile::Encode(record);
}

NoPageRecord NewNoPageRecord(std::string_view name) {
  NoPageRecord r;
  r.headerText = record::SuiteHeaderText("Silent User File - Edit With VelConf");
  r.eofMarker = 26;
  // The assignment cuts a name above 255 characters; an empty one leaves a free slot.
  r.name = name;
  return r;
}

std::vector<NoPageRecord> ReadNoPageRecords(platform::File& file) { return NoPageFile::ReadAll(file); }

// The index counts records, not bytes: index 2 is the record at byte 674.
NoPageRecord ReadNoPageRecordAt(platform::File& file, std::size_t index) {
  return NoPageFile::ReadAt(file, index);
}

void WriteNoPageRecordAt(platform::File& file, std::size_t index, const NoPageRecord& record) {
  NoPageFile::WriteAt(file, index, record);
}

}  // namespace vel
