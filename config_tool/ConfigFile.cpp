/*
 * Loads the configuration, first building and saving one when the file does not exist. A new
 * record starts from the defaults, may take values from a RemoteAccess file, and is written and
 * then read back, so either path returns what the disk holds.
 */
#include "config_tool/ConfigFile.h"

#include "common/RecordFile.h"
#include "config_tool/RemoteAccessImport.h"
#include "platform/RunTimeError.h"

namespace vel::config_tool {

namespace {

constexpr std::size_t kRaDirectoryChars = 40;

// The RemoteAccess directory from "RA", ending in a backslash; empty when unset.
std::string RemoteAccessDirectory(const platform::Environment& env) {
  // The cut comes before the backslash is added, so the result can reach 41 characters.
  std::string dir = env.Get("RA").value_or("").substr(0, kRaDirectoryChars);
  if (!dir.empty() && dir.back() != '\\' && dir.back() != '/') dir += '\\';
  return dir;
}

}  // namespace

LoadedConfig NewConfig(const platform::FileSystem& files, const platform::Environment& env) {
  LoadedConfig loaded;
  loaded.config = DefaultConfigRecord();
  loaded.created = true;
  const std::string ra_dir = RemoteAccessDirectory(env);
  const std::string config_ra = ra_dir + std::string(kConfigRaFileName);
  // Without the empty check, an unset RA would make this look in the current directory.
  if (!ra_dir.empty() && files.Exists(config_ra)) {
    platform::File file = files.Open(config_ra, platform::OpenMode::kRead);
    const auto bytes = record::ReadFileRecord<kConfigRaReadSize>(file, 0);
    ImportRemoteAccessConfig(bytes, loaded.config);
    loaded.remote_access_detected = true;
  }
  return loaded;
}

std::optional<LoadedConfig> LoadOrCreateConfig(const platform::FileSystem& files,
                                               const platform::Environment& env) {
  LoadedConfig loaded;
  if (!files.Exists(kConfigFileName)) {
    loaded = NewConfig(files, env);
    if (const SaveResult saved = SaveConfig(files, loaded.config); !saved.saved) {
      // With no file to go on with, a failed save ends the load here.
      throw platform::RunTimeError(platform::doserr::kDiskWriteError, saved.problem);
    }
  }
  platform::File file = files.Open(kConfigFileName, platform::OpenMode::kRead);
  if (ConfigLayoutOfSize(file.Size()) != ConfigLayout::kCurrent) return std::nullopt;
  // Only the record is replaced; created and remote_access_detected keep what NewConfig set.
  loaded.config = ReadConfigRecordFrom(file);
  return loaded;
}

SaveResult SaveConfig(const platform::FileSystem& files, const ConfigRecord& config) {
  const auto bytes = WriteConfigRecord(config);
  return SaveFileSafely(files, kConfigFileName, bytes);
}

}  // namespace vel::config_tool
