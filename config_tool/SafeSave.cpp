#include "config_tool/SafeSave.h"

#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/RunTimeError.h"

namespace vel::config_tool {

namespace {

namespace fs = std::filesystem;

std::string DosErrorText(int error) {
  switch (error) {
    case platform::doserr::kFileNotFound: return "file not found";
    case platform::doserr::kPathNotFound: return "path not found";
    case platform::doserr::kAccessDenied: return "access denied";
    default: return "DOS error " + std::to_string(error);
  }
}

// A stale temporary file from an earlier run (or a link planted in its
// place) is removed; the file is then made anew, so it is never written
// through a link. A directory of that name stays and the save fails.
SaveResult MakeTemporary(const platform::FileSystem& files, std::string_view temporary,
                         std::optional<platform::File>& file) {
  const std::string host = files.HostPath(temporary);
  std::error_code error;
  const fs::file_status status = fs::symlink_status(host, error);
  if (!error && fs::exists(status) && !fs::is_directory(status)) files.Delete(temporary);
  platform::OpenResult created = files.TryCreateNew(temporary);
  if (!created.file) return {false, "cannot create " + std::string(temporary) + ": " + DosErrorText(created.dos_error)};
  file = std::move(created.file);
  return {true, {}};
}

void GiveRightsOf(const std::string& from, const std::string& to) {
  std::error_code error;
  const fs::file_status status = fs::status(from, error);
  if (error || !fs::exists(status)) return;
  fs::permissions(to, status.permissions() & fs::perms::all, fs::perm_options::replace, error);
  if (error) throw platform::RunTimeError(platform::rte::kAccessDenied, error.message());
}

}  // namespace

SaveResult SaveFileSafely(const platform::FileSystem& files, std::string_view name, std::string_view temporary,
                          std::span<const std::uint8_t> contents) {
  std::optional<platform::File> file;
  if (SaveResult made = MakeTemporary(files, temporary, file); !made.saved) return made;
  try {
    // The rights first, so that a file kept from other users' eyes is never readable by them.
    GiveRightsOf(files.HostPath(name), files.HostPath(temporary));
    file->Write(contents);
    file->Commit();
    file.reset();
  } catch (const platform::RunTimeError& error) {
    file.reset();
    files.Delete(temporary);
    return {false, "cannot write " + std::string(temporary) + ": " + error.what()};
  }
  if (const int error = files.Replace(temporary, name); error != 0) {
    files.Delete(temporary);
    return {false, "cannot replace " + std::string(name) + ": " + DosErrorText(error)};
  }
  return {true, {}};
}

}  // namespace vel::config_tool

namespace vel::config_tool {

std::vector<std::uint8_t> ReadWholeFile(const platform::FileSystem& files, std::string_view name) {
  platform::File file = files.Open(name, platform::OpenMode::kRead);
  std::vector<std::uint8_t> bytes(static_cast<std::size_t>(file.Size()));
  if (file.Read(bytes) != bytes.size()) {
    throw platform::RunTimeError(platform::rte::kDiskReadError, "short read of " + file.host_path());
  }
  return bytes;
}

SaveResult SaveRecordSafely(const platform::FileSystem& files, std::string_view name, std::string_view temporary,
                            std::size_t index, std::span<const std::uint8_t> record) {
  std::vector<std::uint8_t> bytes = ReadWholeFile(files, name);
  const std::size_t offset = index * record.size();
  if (offset + record.size() > bytes.size()) {
    throw platform::RunTimeError(platform::rte::kDiskReadError, "record past the end of " + files.HostPath(name));
  }
  std::copy(record.begin(), record.end(), bytes.begin() + static_cast<std::ptrdiff_t>(offset));
  return SaveFileSafely(files, name, temporary, bytes);
}

}  // namespace vel::config_tool
