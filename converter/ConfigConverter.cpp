/*
 * Converts the old configuration file in three steps: tell its layout from its size, build the new
 * record in memory, then replace the file. A missing file, a current one or one of unknown size
 * ends the run with a message and nothing written. Failures are not caught here but pass to the
 * caller as exceptions.
 */
#include "converter/ConfigConverter.h"

#include <string>

#include "common/ConfigRecord.h"
#include "common/ConsoleHelpers.h"
#include "common/ProductInfo.h"
#include "common/RecordFile.h"
#include "converter/ConfigRecord360.h"

namespace vel::converter {

namespace {

const std::string kProgram(kProgramName);
const std::string kVer(kVersion);
// Built from kProgram, so it must stay below it: these constants are initialised in the order they
// stand. It serves the messages only; file access goes by kConfigFileName.
const std::string kCfg = kProgram + ".Cfg";

// Expects that the size has already been checked as 3.60's. The file is local, so it is gone
// before the replacing starts.
ConfigRecord360 ReadOldRecord(const platform::FileSystem& files) {
  platform::File file = files.Open(kConfigFileName, platform::OpenMode::kRead);
  return ReadConfigRecord360(record::ReadFileRecord<kConfigRecord360Size>(file, 0));
}

// The new record takes the old file's place only once it is complete on the
// disk, with the old file's owner and rights; a link to a shared
// configuration stays a link to the converted file.
void WriteInPlaceOfOld(platform::Screen& console, const platform::FileSystem& files,
                       const ConfigRecord& config) {
  SayLine(console, "Creating " + kCfg + " (v" + kVer + ") ..");
  // The callback holds references to this function's arguments, so it may only run during this
  // call.
  files.SaveReplacing(kConfigFileName, [&](platform::File& file) {
    SayLine(console, "Writing " + kCfg + " (v" + kVer + ") ..");
    WriteConfigRecordTo(file, config);
  });
}

}  // namespace

int RunConfigConverter(platform::Screen& console, const platform::FileSystem& files) {
  SayLine(console, "");
  SayLine(console, kProgram + " v3.60 To v" + kVer + " Configuration Converter");
  SayLine(console, "");

  if (!files.Exists(kConfigFileName)) {
    SayLine(console, kCfg + " Not Found..");
    return 0;
  }
  // Size alone decides, the contents are not looked at. The opened file is a temporary that ends
  // with this statement, so it is not held during the later read and replacement.
  const ConfigLayout layout =
      ConfigLayoutOfSize(files.Open(kConfigFileName, platform::OpenMode::kRead).Size());
  // A second run after a successful conversion stops here and leaves the file alone.
  if (layout == ConfigLayout::kCurrent) {
    SayLine(console, "Version Converter Need Not Be Run, " + kCfg + " Is In v" + kVer + " Format");
    return 0;
  }
  if (layout == ConfigLayout::kUnknown) {
    SayLine(console, kCfg + " Is NOT In " + kProgram + " v3.60 Format. It Can Not Be Converted");
    return 0;
  }

  SayLine(console, "Beginning Conversion .. ");
  SayLine(console, "Opening " + kCfg + " (v3.60) ..");
  // Reading and converting finish before anything is written, so a failure here comes before the
  // old file is touched.
  const ConfigRecord converted = ConvertConfigRecord360(ReadOldRecord(files));
  SayLine(console, "Internal Data Converted ..");

  WriteInPlaceOfOld(console, files, converted);

  // Reached only when the replacement did not throw, so success is not reported for a failed
  // write.
  SayLine(console, kCfg + " (v" + kVer + ") Successfully Created ..");
  SayLine(console, "Process Complete - Thank you for choosing " + kProgram + "!");
  SayLine(console, "");
  SayLine(console, "Be sure to look over the configuration to be sure everything has been");
  SayLine(console, "correctly converted. Also,  you may wish to run " + kProgram + " in a local test");
  SayLine(console, "mode.");
  SayLine(console, "");
  return 0;
}

}  // namespace vel::converter
