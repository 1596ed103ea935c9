/*
 * Fills in the caller and the connection from the files the BBS leaves for the door. ReadDropFiles
 * picks one of three text formats and its reader; ReadExitInfoFile then replaces time, speed and
 * location with the values from the binary record, so it has to run after it. SetLocalPortSpeed
 * adjusts the speed text once those readers are done, and LineRequest turns the finished state
 * into the request for opening the line. For a local test session FillLocalCaller supplies the
 * caller instead.
 */
#include "door/startup/DropFiles.h"

#include <array>

#include "common/AsciiText.h"
#include "door/base/DoorContext.h"
#include "door/base/TextNumbers.h"
#include "platform/RunTimeError.h"

namespace vel::door {
namespace {

constexpr std::size_t kUserOnRecordSize = 214;
constexpr std::size_t kUserOnStatusOffset = 102;
constexpr std::uint8_t kUserOnWantsChatBit = 1 << 1;

// Numbers lines from 1, as the format readers do. A line past the end gives a static empty string,
// so the views the readers take of it stay valid and short files need no special case.
const std::string& LineAt(const std::vector<std::string>& lines, std::size_t number) {
  static const std::string kEmpty;
  return number >= 1 && number <= lines.size() ? lines[number - 1] : kEmpty;
}

std::string FirstLetterUpper(std::string_view text) {
  // Lower-cases the whole text first, so only the very first letter is a capital: "MARY ANN" gives
  // "Mary ann".
  std::string out = LowerCaseAscii(text);
  if (!out.empty()) out[0] = UpperAscii(out[0]);
  return out;
}

// COM1 gives 1, COM12: gives 12; a line without a digit there is port 0.
std::int16_t PortNumberOf(std::string_view port_line) {
  return port_line.size() > 3 ? NumberOr<std::int16_t>(port_line.substr(3), 0) : 0;
}

// Without a space, find gives npos and the whole text is returned.
std::string FirstWord(std::string_view text) { return std::string(text.substr(0, text.find(' '))); }

void SetGraphics(CallerInfo& caller, bool ansi) {
  caller.ansi = ansi;
  // Changed together with the flag, because the extension picks which version of a display file
  // the caller gets.
  caller.graphicsExt = ansi ? "ANS" : "ASC";
}

std::string NotFoundMessage(const char* file, const std::string& path) {
  return std::string("\xFA Error : ") + file + " Not Found on Path : \"" + path + "\" \xFA ";
}

// Many BBSes write node N's DORINFO drop file as DORINFO<N>.DEF; it is read
// when DORINFO1.DEF is not there.
std::string DorinfoName(const platform::FileSystem& files, const std::string& drop_path, int node) {
  const std::string first = "Dorinfo1.Def";
  if (node <= 1 || files.Exists(drop_path + first)) return first;
  const std::string own = "Dorinfo" + std::to_string(node) + ".Def";
  // For node 3 with neither Dorinfo1.Def nor Dorinfo3.Def present, the first name is returned and
  // ReadDropFiles then reports it as missing.
  return files.Exists(drop_path + own) ? own : first;
}

}  // namespace

std::string CapitalisedWords(std::string_view text) {
  std::string out = LowerCaseAscii(text);
  for (std::size_t i = 0; i < out.size(); ++i) {
    // Only a space starts a new word: "NEW YORK" gives "New York", but a letter after a hyphen
    // stays small.
    if (i == 0 || out[i - 1] == ' ') out[i] = UpperAscii(out[i]);
  }
  return out;
}

void ReadDorinfoLines(const std::vector<std::string>& lines, CallerInfo& caller) {
  // Each line is cut to 40 characters. The result is a view into the list, which must outlive the
  // reading.
  const auto line = [&](std::size_t n) { return std::string_view(LineAt(lines, n)).substr(0, 40); };
  caller.bbsName = line(1);
  caller.portText = line(4);
  caller.commPort = PortNumberOf(line(4));
  caller.speedText = FirstWord(line(5));
  caller.firstName = FirstLetterUpper(line(7));
  caller.lastName = FirstLetterUpper(line(8));
  caller.location = CapitalisedWords(line(9));
  // Only a leading 0 changes anything; any other value leaves the graphics setting as it was.
  if (!line(10).empty() && line(10)[0] == '0') SetGraphics(caller, false);
  caller.securityLevel = NumberOr<std::uint16_t>(line(11), caller.securityLevel);
  caller.minutesLeft = NumberOr<std::int16_t>(line(12), caller.minutesLeft);
  const std::string full =
      caller.lastName.empty() ? caller.firstName.str() : caller.firstName.str() + " " + caller.lastName.str();
  // Capitalised again because a first name may hold several words: "MARY ANN" and "SMITH" became
  // "Mary ann" and "Smith", and here give "Mary Ann Smith".
  caller.fullName = CapitalisedWords(full);
}

void ReadDoorSysLines(const std::vector<std::string>& lines, bool aliasUsage, CallerInfo& caller) {
  const auto line = [&](std::size_t n) -> std::string_view { return LineAt(lines, n); };
  caller.portText = line(1);
  caller.commPort = PortNumberOf(caller.portText);
  caller.speedText = line(2);
  caller.nodeNumber = NumberOr<std::int16_t>(line(4), caller.nodeNumber);
  caller.fullName = line(10);
  caller.location = line(11);
  caller.securityLevel = NumberOr<std::uint16_t>(line(15), caller.securityLevel);
  caller.minutesLeft = NumberOr<std::int16_t>(line(19), caller.minutesLeft);
  if (line(20) == "NG") SetGraphics(caller, false);
  // A BBS that writes no alias line leaves the caller under the real name.
  if (aliasUsage && !line(36).empty()) caller.fullName = line(36);
  // Taken after the alias is settled, so a caller shown as "Night Owl" gets the first name
  // "Night".
  caller.firstName = FirstWord(caller.fullName);
  caller.lastName = "";
}

void ReadDoor32Lines(const std::vector<std::string>& lines, bool aliasUsage, CallerInfo& caller,
                     platform::ConnectionRequest& connection, bool keepConnectionKind) {
  using Kind = platform::ConnectionRequest::Kind;
  const auto line = [&](std::size_t n) -> std::string_view { return LineAt(lines, n); };
  const auto comm_type = LeadingNumber(line(1)).value_or(0);
  const bool remote = comm_type != 0;
  // A kind chosen by /H or /I wins over the drop file, and the descriptor from /H is kept with it.
  if (!keepConnectionKind) {
    // Type 0 is local and 1 is serial; every other number is taken as a socket.
    connection.kind = !remote ? Kind::kLocal : comm_type == 1 ? Kind::kSerial : Kind::kSocket;
    connection.socket_handle = DescriptorNumber(line(2));
  }
  // Any remote caller gets port 1, even on a socket, because SetLocalPortSpeed takes port 0 for a
  // caller without a line.
  caller.commPort = remote ? 1 : 0;
  caller.portText = "COM" + std::to_string(caller.commPort);
  const auto baud = NumberOr<std::int32_t>(line(3), 0);
  // A remote caller with no usable speed gets the fallback text; a local one with a negative speed
  // gets "0".
  caller.speedText =
      remote && baud <= 0 ? std::string(kFallbackRemoteSpeed) : std::to_string(std::max(baud, 0));
  caller.bbsName = line(4);
  caller.fullName = line(6);
  if (aliasUsage && !line(7).empty()) caller.fullName = line(7);
  caller.firstName = FirstWord(caller.fullName);
  caller.lastName = "";
  caller.securityLevel = NumberOr<std::uint16_t>(line(8), caller.securityLevel);
  caller.minutesLeft = NumberOr<std::int16_t>(line(9), caller.minutesLeft);
  // An empty line keeps the current setting. Otherwise only the number 0 switches ANSI off, since
  // text without a number also compares unequal to 0.
  if (!line(10).empty()) SetGraphics(caller, LeadingNumber(line(10)) != 0);
  caller.nodeNumber = NumberOr<std::int16_t>(line(11), caller.nodeNumber);
}

std::string ChooseDropDirectory(const platform::FileSystem& files, const std::string& drop_path,
                                const std::string& as_given) {
  // Upper-cased, the path is matched case-blind a part at a time for every
  // file, and can lead to another directory whose name differs only in case
  // (another node's); as the BBS wrote it, it is found at once.
  if (!as_given.empty() && files.DirectoryExists(as_given)) return as_given;
  return drop_path;
}

void ReadDropFiles(DoorContext& door) {
  auto& state = door.state;
  if (state.localMode) return;
  const auto& files = door.host.files;
  const auto type = static_cast<DropFileType>(door.config.dropFileType);
  // No drop file has been read yet, so this is the node number from before, such as the one given
  // with /N.
  const std::string dorinfo = DorinfoName(files, state.dropDirectory, state.caller.nodeNumber);
  const char* missing = nullptr;
  // Only the first file found missing is reported, and ExitInfo.BBS is looked for before the text
  // drop file.
  if (state.raMode && !files.Exists(state.dropDirectory + "ExitInfo.BBS")) {
    missing = "EXITINFO.BBS";
  } else if (type == DropFileType::kDorinfo && !files.Exists(state.dropDirectory + dorinfo)) {
    missing = "DORINFO1.DEF";
  } else if (type == DropFileType::kDoorSys && !files.Exists(state.dropDirectory + "Door.Sys")) {
    missing = "DOOR.SYS";
  } else if (type == DropFileType::kDoor32Sys && !files.Exists(state.dropDirectory + "Door32.Sys")) {
    missing = "DOOR32.SYS";
  }
  if (missing) {
    Say(door, NotFoundMessage(missing, state.dropPath));
    Say(door, "\xFA Node# : " + std::to_string(state.caller.nodeNumber) + " \xFA ");
    EndStartUp(door, 5);
  }

  auto& caller = state.caller;
  // Set before reading, because the readers keep the present value when the file's minutes are
  // missing or not a number.
  caller.minutesLeft = kFallbackMinutesLeft;
  const auto read_lines = [&](const std::string& name) {
    auto file = files.Open(state.dropDirectory + name, platform::OpenMode::kRead);
    return platform::ReadTextLines(file, 40);
  };
  switch (type) {
    case DropFileType::kDorinfo:
      ReadDorinfoLines(read_lines(dorinfo), caller);
      break;
    case DropFileType::kDoorSys:
      ReadDoorSysLines(read_lines("Door.Sys"), door.config.aliasUsage, caller);
      break;
    case DropFileType::kDoor32Sys:
      ReadDoor32Lines(read_lines("Door32.Sys"), door.config.aliasUsage, caller, state.connection,
                      state.connectionKindFromSwitch);
      break;
  }
}

void ReadExitInfoFile(DoorContext& door) {
  auto& state = door.state;
  const auto path = state.dropDirectory + "ExitInfo.BBS";
  // A size that cannot be found counts as 0 and is refused. A file longer than the record is
  // accepted.
  if (door.host.files.SizeOf(path).value_or(0) < kExitInfoSize) {
    Say(door, "\xFA Invalid RemoteAccess v2.0x ExitInfo.BBS \xFA ");
    EndSession(door, 8);
  }
  // Opened for writing as well, since the paging sequence later updates the page count and chat
  // wish in this record.
  door.exitInfo.Attach(door.host.files.Open(path, platform::OpenMode::kReadWrite));
  const auto& record = door.exitInfo.record();
  // The limit is clamped before it is narrowed: 40000 becomes 32767 instead of turning negative.
  state.caller.minutesLeft = static_cast<std::int16_t>(std::min<int>(record.timeLimit, INT16_MAX));
  state.caller.speedText = std::to_string(record.connectionSpeed);
  state.caller.location = record.location.str();
}

void SetLocalPortSpeed(DoorContext& door) {
  auto& state = door.state;
  if (!state.localMode && state.caller.commPort == 0) state.caller.speedText = state.raMode ? "0" : "0 BPS";
}

void FillLocalCaller(DoorContext& door) {
  auto& caller = door.state.caller;
  caller.portText = "COM0";
  caller.firstName = "User";
  caller.fullName = "Remote User";
  caller.location = door.config.bbsName.str();
  caller.commPort = 0;
  caller.minutesLeft = 60;
  caller.speedText = "0";
  // A co-SysOp chosen with /A, /B or /C has already set the chat name, which must not be
  // overwritten.
  if (!door.state.coSysopSelected) {
    door.state.sysopChatName =
        door.config.aliasUsage ? door.config.sysopAlias.str() : door.config.sysopName.str();
  }
}

void MarkWantsChat(DoorContext& door) {
  if (!UsesExitInfo(door)) return;
  const auto path = door.state.dropDirectory + "UserOn.BBS";
  if (!door.host.files.Exists(path)) return;
  auto file = door.host.files.Open(path, platform::OpenMode::kReadWrite);
  std::array<std::uint8_t, kUserOnRecordSize> record{};
  // A file shorter than one record is not the BBS's; it stays as it is.
  if (file.Read(record) != record.size()) return;
  // Sets the one bit and keeps the others: a status byte of 1 becomes 3.
  record[kUserOnStatusOffset] |= kUserOnWantsChatBit;
  // Reading moved the position to the end of the record; without going back, the write would land
  // behind it and leave the flag unset.
  file.Seek(0);
  file.Write(record);
}

platform::ConnectionRequest LineRequest(const SessionState& state) {
  auto request = state.connection;
  request.port = state.caller.commPort;
  // Text that does not give a number, such as an empty speed, counts as 0.
  request.speed = NumberOr<std::int32_t>(state.caller.speedText, 0);
  // Comes last so that a local session stays local even if a switch chose a socket or standard
  // input and output.
  if (state.localMode) request.kind = platform::ConnectionRequest::Kind::kLocal;
  return request;
}

}  // namespace vel::door
