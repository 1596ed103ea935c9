// velmora-default-config [--bbs-type NAME] <dir>: writes a new Velmora.Cfg
// with every default into <dir>, as the configuration utility would on its
// first start, so that the door can be tried without running the utility
// first; --bbs-type stores one of the utility's BBS types instead of its
// default. An existing file is left alone.

#include <iostream>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/BbsType.h"
#include "common/ConfigRecord.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/RunTimeError.h"
#include "platform/terminal/TerminalText.h"

namespace {

constexpr std::string_view kUsage = "usage: velmora-default-config [--bbs-type NAME] <directory>\n";
constexpr std::string_view kBbsTypeOption = "--bbs-type";

struct Request {
  std::string directory;
  const vel::BbsType* bbs_type = nullptr;  // the default's when null
};

std::string BbsTypeNames() {
  std::string names;
  for (const vel::BbsType& type : vel::kBbsTypes)
    names += (names.empty() ? "" : ", ") + std::string(type.name);
  return names;
}

// The request of the command line; nothing once what is wrong with it is said.
std::optional<Request> ReadCommandLine(int argc, char** argv) {
  const std::vector<std::string_view> args(argv + (argc > 0 ? 1 : 0), argv + argc);
  const std::string option_with_value = std::string(kBbsTypeOption) + "=";
  Request request;
  std::optional<std::string_view> type_name;
  for (std::size_t i = 0; i < args.size(); ++i) {
    if (args[i] == kBbsTypeOption && i + 1 < args.size()) {
      type_name = args[++i];
    } else if (args[i].starts_with(option_with_value)) {
      type_name = args[i].substr(option_with_value.size());
    } else if (request.directory.empty() && !args[i].empty() && !args[i].starts_with("-")) {
      request.directory = args[i];
    } else {
      request.directory.clear();
      break;
    }
  }
  if (request.directory.empty()) {
    std::cerr << kUsage;
    return std::nullopt;
  }
  if (type_name) {
    request.bbs_type = vel::BbsTypeNamed(*type_name);
    if (request.bbs_type == nullptr) {
      std::cerr << "velmora-default-config: no BBS type is called \""
                << vel::platform::terminal::Utf8TerminalText(*type_name) << "\"; the types are "
                << BbsTypeNames() << "\n";
      return std::nullopt;
    }
  }
  return request;
}

}  // namespace

int main(int argc, char** argv) {
  const std::optional<Request> request = ReadCommandLine(argc, argv);
  if (!request) return 1;
  const vel::platform::ProcessEnvironment env;
  const vel::platform::FileSystem files(request->directory, env, vel::platform::kNoTermination);
  if (files.Exists(vel::kConfigFileName)) {
    std::cerr << vel::platform::terminal::Utf8TerminalText(files.HostPath(vel::kConfigFileName))
              << " exists; left as it is\n";
    return 1;
  }
  vel::ConfigRecord config = vel::DefaultConfigRecord();
  if (request->bbs_type != nullptr) vel::SetBbsType(config, *request->bbs_type);
  try {
    vel::platform::File file = files.Create(vel::kConfigFileName);
    vel::WriteConfigRecordTo(file, config);
    file.Commit();
  } catch (const vel::platform::RunTimeError& e) {
    std::cerr << "Runtime error " << e.code() << ": " << vel::platform::terminal::Utf8TerminalText(e.what())
              << "\n";
    return e.code();
  }
  return 0;
}
