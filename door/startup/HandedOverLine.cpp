/*
 * Decides whether standard input and output carry the caller instead of the SysOp. The later check
 * works on a session whose drop files have been read. The earlier one has no session yet, so it
 * fills a temporary one from the configuration, the switches and the drop file, then passes it to
 * the later check, which keeps both answers on one rule.
 */
#include "door/startup/HandedOverLine.h"

#include "door/startup/CommandLine.h"
#include "door/startup/DropFiles.h"
#include "platform/RunTimeError.h"

namespace vel::door {

bool LocalDropFileNamesSocket(const SessionState& state, const ConfigRecord& config,
                              const platform::Connections& connections) {
  const auto& connection = state.connection;
  // A negative handle stops the chain here, so HandleIsSocket is asked only about numbers from 0
  // up.
  return !state.localMode && !state.connectionKindFromSwitch &&
         static_cast<DropFileType>(config.dropFileType) == DropFileType::kDoor32Sys &&
         connection.kind == platform::ConnectionRequest::Kind::kLocal && connection.socket_handle >= 0 &&
         connections.HandleIsSocket(connection.socket_handle);
}

bool StdioIsCallersLine(const std::vector<std::string>& args, const platform::Environment& env,
                        const platform::FileSystem& files, const platform::Connections& connections) {
  // Calls the overload that takes only the arguments, not itself; a yes there makes reading files
  // unnecessary.
  if (StdioIsCallersLine(args)) return true;
  try {
    SessionState state;
    const std::string config_path =
        WithTrailingSeparator(env.Get("VEL").value_or("")) + state.programName.str() + ".Cfg";
    if (files.SizeOf(config_path) != kConfigRecordSize) return false;
    auto config_file = files.Open(config_path, platform::OpenMode::kRead);
    const ConfigRecord config = ReadConfigRecordFrom(config_file);
    // Has to precede ReadDoor32Lines: the drop path and connectionKindFromSwitch used below come
    // from the switches.
    const CommandLineResult command_line = ParseCommandLine(args, config, state);
    if (command_line.blankCoSysop) return false;
    if (static_cast<DropFileType>(config.dropFileType) != DropFileType::kDoor32Sys) return false;
    const std::string drop_path =
        ChooseDropDirectory(files, state.dropPath, command_line.dropPathAsGiven) + "Door32.Sys";
    if (!files.Exists(drop_path)) return false;
    auto drop_file = files.Open(drop_path, platform::OpenMode::kRead);
    ReadDoor32Lines(platform::ReadTextLines(drop_file, 40), config.aliasUsage, state.caller, state.connection,
                    state.connectionKindFromSwitch);
    return LocalDropFileNamesSocket(state, config, connections);
  } catch (const platform::RunTimeError&) {
    return false;
  }
}

}  // namespace vel::door
