/*
 * Takes a session from bare defaults to ready for use: configuration, switches and drop files are
 * laid over each other in that order, then the log, texts, page tune and macros are prepared. The
 * steps hand their results on through the shared DoorContext, so the order of calls in StartUp is
 * itself a rule. Paths, for example, must be expanded before the log is opened, and the log must
 * be open before notes are written to it. A step that refuses prints its reason and calls
 * EndStartUp with a code.
 */
#include "door/startup/StartUp.h"

#include "common/AsciiText.h"
#include "common/CharClass.h"
#include "common/ConfigRecord.h"
#include "common/MacroEntry.h"
#include "door/base/CommandCodes.h"
#include "door/base/DoorContext.h"
#include "door/base/TextCodes.h"
#include "door/base/TextNumbers.h"
#include "door/startup/CommandLine.h"
#include "door/startup/ControlFiles.h"
#include "door/startup/DropFiles.h"
#include "door/startup/HandedOverLine.h"

namespace vel::door {
namespace {

void ShowTitle(DoorContext& door) {
  const auto& state = door.state;
  Say(door, "");
  Say(door, "\xF9 " + state.programName.str() + " v" + state.version.str() +
                " - SplitScreen SysOp <\xC4> User Chat Program \xF9");
  Say(door, "");
  door.startUpLines.clear();
}

// Has to run before the command line and the drop files are read, so that their values replace
// these defaults and not the other way round. Start time and date come from a single clock
// reading, so they cannot fall on different sides of midnight.
void SetDefaults(DoorContext& door) {
  auto& state = door.state;
  const auto now = door.host.clock.Now();
  state.caller.graphicsExt = "ANS";
  state.caller.nodeNumber = 1;
  state.caller.ansi = true;
  state.configDir.clear();
  state.dropPath.clear();
  state.splitLayout = true;
  state.startTime = TimeHhMm(now);
  door.minuteCounted = state.startTime.str();
  state.startDate = DateMmDdYy(now);
}

void ReadConfiguration(DoorContext& door) {
  auto& state = door.state;
  state.configDir = WithTrailingSeparator(door.host.env.Get("VEL").value_or(""));
  const std::string path = state.configDir + state.programName.str() + ".Cfg";
  const auto& files = door.host.files;
  if (!files.Exists(path)) {
    Say(door,
        "\xFA " + UpperCaseAscii(state.configDir + state.programName.str()) + ".CFG Can't Be Found \xFA ");
    // No return follows, so the size check below relies on EndStartUp ending the run.
    EndStartUp(door, 2);
  }
  // The length is the only test of the file's version: any size other than kConfigRecordSize is
  // refused with code 3 before a byte is parsed.
  if (files.SizeOf(path) != kConfigRecordSize) {
    Say(door, "\xFA Please Run Version Converter [v3.60 -> v" + state.version.str() + "] \xFA ");
    EndStartUp(door, 3);
  }
  auto file = files.Open(path, platform::OpenMode::kRead);
  door.config = ReadConfigRecordFrom(file);
  door.settings = ReadSiteSettings(files, door.host.env, state.configDir);
}

// Once, as soon as the log is open: the settings file's lines the door
// ignores, so the SysOp finds why a setting does not take.
void LogSettingsNotes(DoorContext& door) {
  for (const std::string& note : door.settings.notes) LogStamped(door, std::string(kLogTag) + note);
}

// Writes the results back over the templates in door.config, so it should run once per start-up; a
// second pass would also expand codes that arrived inside a value.
void ExpandConfiguredPaths(DoorContext& door) {
  auto& c = door.config;
  // The command lines (externalDosUtil, externalEditor) keep their codes
  // until they run: they are split into words first, so that no value can
  // add words of its own.
  c.msgBasePath = ExpandCommandCodes(c.msgBasePath.str(), door);
  for (auto* field : {&c.logFile, &c.regularPageTune, &c.vipPageTune}) {
    *field = ExpandCommandCodes(field->str(), door);
  }
}

void ExpandConfiguredTexts(DoorContext& door) {
  auto& c = door.config;
  for (auto* field : {&c.greetingString, &c.pageReasonHeader, &c.pageSysopString, &c.leaveMessageString,
                      &c.notHereString, &c.tomorrowString, &c.pageTimeString}) {
    *field = ExpandTextCodes(field->str(), door);
  }
}

void LoadMacros(DoorContext& door) {
  auto& state = door.state;
  const auto path = state.configDir + std::string(kMacroFileName);
  const auto& files = door.host.files;
  if (!files.Exists(path)) return;
  if (files.SizeOf(path) != kMacroFileSize) {
    Say(door, "\xF9 Error : MACRO.CFG is in previous format \xF9");
    Say(door, "\xFA Please run the VelConf.EXE Macro Editor to correct this \xFA");
    Say(door, "");
    EndStartUp(door, 4);
  }
  // Set as soon as a file of the right size is found, even if none of its entries turns out to
  // have a keyword.
  state.macrosLoaded = true;
  MakeMacroTable(state);
  auto file = files.Open(path, platform::OpenMode::kRead);
  std::size_t next = 0;
  for (auto& entry : ReadMacroEntries(file)) {
    // Entries without a keyword are skipped and the rest close up: keywords in file entries 0 and
    // 3 land in table slots 0 and 1. The bound on next drops entries beyond the table's size.
    if (!entry.keyword.empty() && next < state.macros.size()) state.macros[next++] = std::move(entry);
  }
}

// Keeps the low four bits, so the result is 0 to 15 whatever the file holds: 30 becomes 14, and -1
// becomes 15.
std::uint8_t ColourOf(std::int16_t configured) { return static_cast<std::uint8_t>(configured & 0x0F); }

}  // namespace

// Acts only on an empty table, so a later call leaves macros that are already loaded untouched.
void MakeMacroTable(SessionState& state) {
  if (state.macros.empty()) state.macros.assign(kMacroSlots, MacroEntry{});
}

void AssignChatColours(DoorContext& door) {
  const auto& c = door.config;
  // The five colours are told apart by position alone, so both sets must list them in the same
  // order: punctuation, numbers, upper case, lower case, high bit.
  const ColourSet sysop{{ColourOf(c.colourSysPunctuation), ColourOf(c.colourSysNumbers),
                         ColourOf(c.colourSysUpperCase), ColourOf(c.colourSysLowerCase),
                         ColourOf(c.colourSysHighBit)}};
  const ColourSet caller{{ColourOf(c.colourUsrPunctuation), ColourOf(c.colourUsrNumbers),
                          ColourOf(c.colourUsrUpperCase), ColourOf(c.colourUsrLowerCase),
                          ColourOf(c.colourUsrHighBit)}};
  auto& state = door.state;
  // One flag settles both colours and owners, which keeps each window in its owner's colours and
  // gives the two windows different owners.
  const bool sysop_on_top = c.chatInTopWindow;
  state.topColours = sysop_on_top ? sysop : caller;
  state.bottomColours = sysop_on_top ? caller : sysop;
  state.topOwner = sysop_on_top ? WindowOwner::kSysop : WindowOwner::kCaller;
  state.bottomOwner = sysop_on_top ? WindowOwner::kCaller : WindowOwner::kSysop;
}

void OpenLog(DoorContext& door) {
  const std::string path = door.config.logFile.str();
  switch (door.log.Open(path, door.state.programName.str(), door.state.version.str())) {
    case ActivityLog::OpenResult::kOpen:
      door.state.logOpen = true;
      return;
    case ActivityLog::OpenResult::kCannotCreate:
      Say(door, "\xFA Error opening LogFile [" + path + "] \xFA ");
      break;
    case ActivityLog::OpenResult::kCannotOpen:
      Say(door, "\xFA Error opening LogFile, Please Check Log Path And FileName \xFA ");
      break;
  }
  // Reached only by the two failure cases, which break out of the switch after their message;
  // success has already returned.
  EndStartUp(door, 4);
}

void SettleHandedOverLine(DoorContext& door) {
  using Kind = platform::ConnectionRequest::Kind;
  auto& state = door.state;
  const auto kind = state.connection.kind;
  if (state.localMode || (kind != Kind::kSocket && kind != Kind::kStdio)) return;
  auto& caller = state.caller;
  // SetLocalPortSpeed runs earlier and may have written "0 BPS" for port 0. That text counts as 0
  // here, so such a call becomes port 1 at 38400, while port 2 at 19200 stays as it is.
  if (caller.commPort == 0) caller.commPort = 1;
  if (NumberOr<std::int32_t>(caller.speedText, 0) <= 0) caller.speedText = kFallbackRemoteSpeed;
}

void StartUp(DoorContext& door, const std::vector<std::string>& args) {
  auto& state = door.state;
  auto& config = door.config;
  // Record files are opened deny-none by the host's file layer, so the BBS and
  // other nodes keep access while the door holds them.
  ShowTitle(door);
  SetDefaults(door);
  ReadConfiguration(door);

  // These are set before ParseCommandLine because it works on the same state; assigned afterwards,
  // they would overwrite anything a switch had put there.
  state.sysopChatName = config.aliasUsage ? config.sysopAlias.str() : config.sysopName.str();
  state.pageCountdown = config.pageDuration;
  state.raMode = config.remoteAccessMode;

  const CommandLineResult command_line = ParseCommandLine(args, config, state);
  if (command_line.blankCoSysop) {
    Say(door, "\xFA Blank Co-SysOp name - Please Check Configuration \xFA ");
    EndStartUp(door, 4);
  }
  state.dropDirectory = ChooseDropDirectory(door.host.files, state.dropPath, command_line.dropPathAsGiven);
  // /S alone asks for no split screen; the vertical chat is the other
  // full-screen layout, so a caller with ANSI is never left without one.
  if (!state.splitLayout && !state.verticalLayout) state.verticalLayout = true;

  ReadDropFiles(door);
  // Needs the drop file's connection data, and must come before SettleHandedOverLine: only with
  // the kind changed from local to stdio does that step give the call a port and speed.
  if (LocalDropFileNamesSocket(state, config, door.host.connections)) {
    state.connection.kind = platform::ConnectionRequest::Kind::kStdio;
    state.callerBehindLocalDropFile = true;
  }
  // EXITINFO.BBS is read before SetLocalPortSpeed so that the speed text for a caller on port 0
  // has the last word.
  if (UsesExitInfo(door)) ReadExitInfoFile(door);
  SetLocalPortSpeed(door);
  SettleHandedOverLine(door);
  AssignChatColours(door);
  // Must precede OpenLog, which uses the expanded logFile. The texts wait until after
  // FillLocalCaller, so in local mode they are expanded with the test caller's details in place.
  ExpandConfiguredPaths(door);
  LoadQuietUsers(door);
  ReadPageStatus(door);
  if (state.localMode) {
    Say(door, "\xFA Running in Local/Test Mode \xFA ");
    FillLocalCaller(door);
    state.ignoreHours = true;
  }
  LoadVipUsers(door);
  OpenLog(door);
  LogSettingsNotes(door);
  ExpandConfiguredTexts(door);
  ChoosePageTune(door);
  LoadMacros(door);
}

}  // namespace vel::door
