#include "common/NoPageRecord.h"

#include <string>

#include "common/ProductInfo.h"
#include "common/RecordFile.h"

namespace vel {

NoPageRecord ReadNoPageRecord(std::span<const std::uint8_t> bytes) {
  const auto padded = record::PadToSize<kNoPageRecordSize>(bytes);
  NoPageRecord r;
  record::DecodeRecord<NoPageRecordLayout>(std::span<const std::uint8_t, kNoPageRecordSize>(padded), r);
  return r;
}

std::array<std::uint8_t, kNoPageRecordSize> WriteNoPageRecord(const NoPageRecord& record) {
  return record::EncodeRecord<NoPageRecordLayout, NoPageRecord, kNoPageRecordSize>(record);
}

NoPageRecord NewNoPageRecord(std::string_view name) {
  NoPageRecord r;
  r.headerText = record::PaddedText<80>(std::string(kProgramName) + " v" + std::string(kVersion) +
                                        " Silent User File - Edit With VelConf");
  r.eofMarker = 26;
  r.name = name;
  return r;
}

std::vector<NoPageRecord> ReadNoPageRecords(platform::File& file) {
  std::vector<NoPageRecord> out;
  for (const auto& bytes : record::ReadWholeFileRecords<kNoPageRecordSize>(file, kNoPageRecordCount)) out.push_back(ReadNoPageRecord(bytes));
  return out;
}

NoPageRecord ReadNoPageRecordAt(platform::File& file, std::size_t index) {
  return ReadNoPageRecord(record::ReadFileRecord<kNoPageRecordSize>(file, index));
}

void WriteNoPageRecordAt(platform::File& file, std::size_t index, const NoPageRecord& record) {
  record::WriteFileRecord(file, index, WriteNoPageRecord(record));
}

}  // namespace vel
