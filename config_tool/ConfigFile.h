#pragma once
// Velmora.Cfg as VelConf finds, creates and saves it in the current directory.

#include <optional>
#include <string_view>

#include "common/ConfigRecord.h"
#include "config_tool/SafeSave.h"
#include "platform/Environment.h"
#include "platform/Files.h"

namespace vel::config_tool {

struct LoadedConfig {
  ConfigRecord config;
  bool created = false;                 // there was no Velmora.Cfg: the installation pages follow
  bool remote_access_detected = false;  // the new file took values from Config.Ra
};

// Reads Velmora.Cfg; when there is none, creates it with the defaults (and
// what a RemoteAccess installation named by "RA" gives). Nothing when the
// file is not in the current layout. Unexpected failures throw
// platform::RunTimeError.
std::optional<LoadedConfig> LoadOrCreateConfig(const platform::FileSystem& files,
                                               const platform::Environment& env);

// The new configuration for this machine: the defaults, and the values of the
// RemoteAccess installation in the "RA" directory when it has a Config.Ra.
LoadedConfig NewConfig(const platform::FileSystem& files, const platform::Environment& env);

SaveResult SaveConfig(const platform::FileSystem& files, const ConfigRecord& config);

}  // namespace vel::config_tool
