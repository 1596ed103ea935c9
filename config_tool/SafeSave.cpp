/*
 * Replaces whole files and reads them back: a run-time error during a save becomes a result with
 * its reason, while one during a read goes on to the caller.
 */
#include "config_tool/SafeSave.h"

#include "platform/RunTimeError.h"

namespace vel::config_tool {

SaveResult SaveFileSafely(const platform::FileSystem& files, std::string_view name,
                          std::span<const std::uint8_t> contents) {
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
  // The buffer was sized from the file, so a smaller count means an incomplete read.
  if (file.Read(bytes) != bytes.size()) {
    throw platform::RunTimeError(platform::doserr::kDiskReadError, "short read of " + file.host_path());
  }
  return bytes;
}

}  // namespace vel::config_tool
