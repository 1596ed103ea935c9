/*
 * Replaces files whole, either with given contents or, for one record, by reading the file into
 * memory, changing the record's bytes there and saving the result.
 */
#include "config_tool/SafeSave.h"

#include <algorithm>

#include "platform/RunTimeError.h"

namespace vel::config_tool {

SaveResult SaveFileSafely(const platform::FileSystem& files, std::string_view name,
                          std::span<const std::uint8_t> contents) {
  // Only a RunTimeError becomes a result; other exceptions pass through.
  try {
    files.SaveReplacing(name, [&](platform::File& file) { file.Write(contents); });
  } catch (const platform::RunTimeError& error) {
    return {false, error.what()};
  }
  return {true, {}};
}

std::vector<std::uint8_t> ReadWholeFile(const platform::FileSystem& files, std::string_view name) {
  platform::File file = files.Open(name, platform::OpenMode::kRead);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
  if (file.Read(bytes) != bytes.size()) {
    throw platform::RunTimeError(platform::doserr::kDiskReadError, "short read of " + file.host_path());
  }
  return bytes;
}

// Failures before the save, in reading or in the length check, are thrown; a RunTimeError from the
// save comes back in the result.
SaveResult SaveRecordSafely(const platform::FileSystem& files, std::string_view name, std::size_t index,
                            std::span<const std::uint8_t> record) {
  std::vector<std::uint8_t> bytes = ReadWholeFile(files, name);
  const std::size_t offset = index * record.size();
  // Checked before the copy: record 2 of 40 bytes starts at offset 80 and needs a file of at least
  // 120.
  if (offset + record.size() > bytes.size()) {
    throw platform::RunTimeError(platform::doserr::kDiskReadError,
                                 "record past the end of " + files.HostPath(name));
  }
  std::copy(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return SaveFileSafely(files, name, bytes);
}

}  // namespace vel::config_tool
