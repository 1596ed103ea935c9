// velmora-default-config <dir>: writes a new Velmora.Cfg with every default
// into <dir>, as the configuration utility would on its first start, so that
// the door can be tried without running the utility first. An existing file
// is left alone.

#include <iostream>

#include "common/ConfigRecord.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/RunTimeError.h"
#include "platform/terminal/TerminalText.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: velmora-default-config <directory>\n";
    return 1;
  }
  const vel::platform::ProcessEnvironment env;
  const vel::platform::FileSystem files(argv[1], env, vel::platform::kNoTermination);
  if (files.Exists(vel::kConfigFileName)) {
    std::cerr << vel::platform::terminal::Utf8TerminalText(files.HostPath(vel::kConfigFileName))
              << " exists; left as it is\n";
    return 1;
  }
  try {
    vel::platform::File file = files.Create(vel::kConfigFileName);
    vel::WriteConfigRecordTo(file, vel::DefaultConfigRecord());
    file.Commit();
  } catch (const vel::platform::RunTimeError& e) {
    std::cerr << "Runtime error " << e.code() << ": " << vel::platform::terminal::Utf8TerminalText(e.what())
              << "\n";
    return e.code();
  }
  return 0;
}
