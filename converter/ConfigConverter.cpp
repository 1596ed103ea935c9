#include "converter/ConfigConverter.h"

#include <filesystem>
#include <string>
#include <system_error>

#include "common/ConfigRecord.h"
#include "common/ConsoleHelpers.h"
#include "common/ProductInfo.h"
#include "common/RecordFile.h"
#include "converter/ConfigRecord360.h"
#include "platform/RunTimeError.h"

namespace vel::converter {

namespace {

void Say(platform::Screen& console, std::string_view text) {
  WriteClassColoured(console, text);
  console.Write("\r\n");
}

const std::string kProgram(kProgramName);
const std::string kVer(kVersion);
const std::string kCfg = kProgram + ".Cfg";

// Removes the half-written new file unless it took the old one's place.
class PendingFile {
 public:
  PendingFile(const platform::FileSystem& files, std::string_view path) : files_(files), path_(path) {}
  PendingFile(const PendingFile&) = delete;
  PendingFile& operator=(const PendingFile&) = delete;
  ~PendingFile() {
    if (!placed_) files_.Delete(path_);
  }
  void Placed() { placed_ = true; }

 private:
  const platform::FileSystem& files_;
  std::string path_;
  bool placed_ = false;
};

ConfigRecord360 ReadOldRecord(const platform::FileSystem& files) {
  platform::File file = files.Open(kConfigFileName, platform::OpenMode::kRead);
  return ReadConfigRecord360(record::ReadFileRecord<kConfigRecord360Size>(file, 0));
}

// The new file takes the old one's place, so it takes its access rights too:
// a SysOp who keeps the file (and its emergency password) to himself must
// not find it readable by everyone after the conversion. Set before anything
// is written into the new file.
void GiveAccessRightsOfOld(const platform::FileSystem& files) {
  namespace fs = std::filesystem;
  const std::string old_path = files.HostPath(kConfigFileName);
  const std::string new_path = files.HostPath(kConvertedFileName);
  std::error_code error;
  const fs::perms rights = fs::status(old_path, error).permissions() & fs::perms::all;
  if (!error) fs::permissions(new_path, rights, fs::perm_options::replace, error);
  if (error) {
    throw platform::RunTimeError(platform::rte::kAccessDenied,
                                 "cannot give " + new_path + " the access rights of " + old_path + ": " + error.message());
  }
}

void WriteInPlaceOfOld(platform::Screen& console, const platform::FileSystem& files, const ConfigRecord& config) {
  Say(console, "Creating " + kCfg + " (v" + kVer + ") ..");
  PendingFile pending(files, kConvertedFileName);
  {
    platform::File file = files.Create(kConvertedFileName);
    GiveAccessRightsOfOld(files);
    Say(console, "Writing " + kCfg + " (v" + kVer + ") ..");
    WriteConfigRecordTo(file, config);
    file.Commit();
  }
  if (const int error = files.Replace(kConvertedFileName, kConfigFileName); error != 0) {
    throw platform::RunTimeError(error, "cannot put " + files.HostPath(kConvertedFileName) + " in place of " +
                                            files.HostPath(kConfigFileName));
  }
  pending.Placed();
}

}  // namespace

int RunConfigConverter(platform::Screen& console, const platform::FileSystem& files) {
  Say(console, "");
  Say(console, kProgram + " v3.60 To v" + kVer + " Configuration Converter");
  Say(console, "");

  if (!files.Exists(kConfigFileName)) {
    Say(console, kCfg + " Not Found..");
    return 0;
  }
  const ConfigLayout layout = ConfigLayoutOfSize(files.Open(kConfigFileName, platform::OpenMode::kRead).Size());
  if (layout == ConfigLayout::kCurrent) {
    Say(console, "Version Converter Need Not Be Run, " + kCfg + " Is In v" + kVer + " Format");
    return 0;
  }
  if (layout == ConfigLayout::kUnknown) {
    Say(console, kCfg + " Is NOT In " + kProgram + " v3.60 Format. It Can Not Be Converted");
    return 0;
  }

  Say(console, "Beginning Conversion .. ");
  Say(console, "Opening " + kCfg + " (v3.60) ..");
  const ConfigRecord converted = ConvertConfigRecord360(ReadOldRecord(files));
  Say(console, "Internal Data Converted ..");

  WriteInPlaceOfOld(console, files, converted);

  Say(console, kCfg + " (v" + kVer + ") Successfully Created ..");
  Say(console, "Process Complete - Thank you for choosing " + kProgram + "!");
  Say(console, "");
  Say(console, "Be sure to look over the configuration to be sure everything has been");
  Say(console, "correctly converted. Also,  you may wish to run " + kProgram + " in a local test");
  Say(console, "mode.");
  Say(console, "");
  return 0;
}

}  // namespace vel::converter
