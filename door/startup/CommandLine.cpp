/*
 * Turns the door's arguments into session settings. SwitchOf sorts one upper-cased argument into a
 * switch, and ParseCommandLine applies the switches from left to right, so a later one overrides
 * an earlier one for the same setting. StdioIsCallersLine uses the same sorting but needs no
 * session state, which lets it run before the host exists.
 */
#include "door/startup/CommandLine.h"

#include "common/AsciiText.h"
#include "common/CharClass.h"
#include "door/base/TextNumbers.h"

namespace vel::door {
namespace {

std::string FromFourthCharacter(const std::string& arg) {
  // Skips the switch and its colon: "/N:5" gives "5" and "/D:C:\BBS" gives "C:\BBS". With nothing
  // after the colon the result is empty.
  return arg.size() > 3 ? arg.substr(3) : std::string();
}

enum class Switch {
  kNone,
  kForced,
  kDropPath,
  kNode,
  kLocal,
  kNoSplit,
  kVertical,
  kNoRemoteAccess,
  kCoSysop,
  kSocket,
  kRawSocket,
  kStdio,
  kUtf8
};

// The upper-cased argument's switch, tested in this order: an argument holding
// "D:" or "N:" is a path or node whatever its second character, and the host
// switches come last so they never take one of those.
Switch SwitchOf(const std::string& arg) {
  if (arg.size() < 2 || (arg[0] != '/' && arg[0] != '-')) return Switch::kNone;
  const char key = arg[1];
  // Tested ahead of the path and node searches, so an argument with F in second place is forced
  // chat even if "D:" or "N:" follows.
  if (key == 'F') return Switch::kForced;
  if (arg.find("D:") != std::string::npos) return Switch::kDropPath;
  if (arg.find("N:") != std::string::npos) return Switch::kNode;
  switch (key) {
    case 'L':
      return Switch::kLocal;
    case 'S':
      return Switch::kNoSplit;
    case 'V':
      return Switch::kVertical;
    case 'X':
      return Switch::kNoRemoteAccess;
    case 'A':
    case 'B':
    case 'C':
      return Switch::kCoSysop;
    case 'H':
      // The colon is required, so "/H:12" is a socket while "/HELP" is ignored.
      return arg.size() > 2 && arg[2] == ':' ? Switch::kSocket : Switch::kNone;
    case 'R':
      return Switch::kRawSocket;
    case 'I':
      return Switch::kStdio;
    case 'U':
      return Switch::kUtf8;
    default:
      return Switch::kNone;
  }
}

}  // namespace

std::string WithTrailingSeparator(std::string directory) {
  if (!directory.empty() && directory.back() != '\\' && directory.back() != '/') directory += '\\';
  return directory;
}

CommandLineResult ParseCommandLine(const std::vector<std::string>& args, const ConfigRecord& config,
                                   SessionState& state) {
  CommandLineResult result;
  for (const std::string& raw : args) {
    // The raw argument is kept beside the upper-cased one because the drop path is stored in both
    // spellings; ChooseDropDirectory prefers the one as given.
    const std::string arg = UpperCaseAscii(raw);
    switch (SwitchOf(arg)) {
      case Switch::kNone:
        break;
      case Switch::kForced:
        state.forcedChat = true;
        break;
      case Switch::kDropPath:
        state.dropPath = WithTrailingSeparator(FromFourthCharacter(arg));
        result.dropPathAsGiven = WithTrailingSeparator(FromFourthCharacter(raw));
        break;
      case Switch::kNode:
        // Text that is not a number leaves the node number as it was.
        state.caller.nodeNumber = NumberOr<std::int16_t>(FromFourthCharacter(arg), state.caller.nodeNumber);
        break;
      case Switch::kLocal:
        state.localMode = true;
        break;
      case Switch::kNoSplit:
        state.splitLayout = false;
        break;
      case Switch::kVertical:
        state.verticalLayout = true;
        break;
      case Switch::kNoRemoteAccess:
        state.raMode = false;
        break;
      case Switch::kCoSysop: {
        const auto& name = arg[1] == 'A'   ? config.coSysopName1
                           : arg[1] == 'B' ? config.coSysopName2
                                           : config.coSysopName3;
        // Parsing stops at once: switches to the left have already taken effect, those to the
        // right are not looked at.
        if (name.empty()) {
          result.blankCoSysop = true;
          return result;
        }
        state.sysopChatName = name.str();
        state.coSysopSelected = true;
        break;
      }
      case Switch::kSocket:
        state.connection.kind = platform::ConnectionRequest::Kind::kSocket;
        state.connection.socket_handle = DescriptorNumber(FromFourthCharacter(arg));
        // Tells ReadDoor32Lines to keep this kind and descriptor instead of taking them from the
        // drop file.
        state.connectionKindFromSwitch = true;
        break;
      case Switch::kRawSocket:
        // Clears only the telnet flag, which /H does not touch, so the two switches may come in
        // either order.
        state.connection.telnet = false;
        break;
      case Switch::kStdio:
        state.connection.kind = platform::ConnectionRequest::Kind::kStdio;
        state.connectionKindFromSwitch = true;
        break;
      case Switch::kUtf8:
        state.connection.utf8 = true;
        break;
    }
  }
  return result;
}

bool StdioIsCallersLine(const std::vector<std::string>& args) {
  bool stdio = false;
  for (const std::string& raw : args) {
    const Switch which = SwitchOf(UpperCaseAscii(raw));
    if (which == Switch::kStdio) stdio = true;
    // The last of the two wins, as it does in ParseCommandLine: "/I /H:5" gives false, "/H:5 /I"
    // gives true.
    if (which == Switch::kSocket) stdio = false;
  }
  return stdio;
}

}  // namespace vel::door
