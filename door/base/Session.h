#pragma once
// The door's state for one run: who is calling, what the command line and
// control files decided, and the single way out of a session (SessionEnd).
// Everything here is filled during start-up and lives until the run ends.

#include <array>
#include <cstdint>
#include <exception>
#include <string>
#include <vector>

#include "common/MacroEntry.h"
#include "common/PString.h"
#include "common/ProductInfo.h"
#include "platform/CommPort.h"

namespace vel::door {

inline constexpr std::size_t kQuietUserSlots = 23;
inline constexpr std::size_t kVipSlots = 25;
inline constexpr std::size_t kMacroSlots = 115;

// The caller and the call, as the drop files (or the local test run) give them.
struct CallerInfo {
  PString<40> fullName;
  PString<40> firstName;
  PString<40> lastName;
  PString<40> location;
  std::uint16_t securityLevel = 0;
  std::int16_t minutesLeft = 0;
  PString<40> speedText;
  PString<40> portText;
  PString<40> bbsName;
  std::int16_t nodeNumber = 1;
  std::int16_t commPort = 0;  // 0 = local
  bool ansi = true;
  PString<3> graphicsExt{"ANS"};
};

// Five colours by character class: punctuation, numbers, upper case, lower
// case, high bit.
struct ColourSet {
  std::array<std::uint8_t, 5> colours{};
  bool operator==(const ColourSet&) const = default;
};

enum class WindowOwner { kSysop, kCaller };

// Whole minutes spent in chat screens since start-up (the "@C" value).
struct ChatTimer {
  std::uint16_t hours = 0;
  std::uint16_t minutes = 0;
  void AddMinute();
};

// Paths are kept whole: a host directory is often longer than the 40
// characters a DOS path field held, and cutting it would lose the file.
struct SessionState {
  PString<40> programName{kProgramName};
  PString<40> version{kVersion};
  std::string configDir;  // "" = current directory, else ends in a separator
  std::string dropPath;   // the same
  // Where the drop files are opened: the /D: path as the BBS wrote it when
  // that names a directory, else dropPath, which is what the messages show.
  std::string dropDirectory;
  CallerInfo caller;
  PString<40> sysopChatName;
  bool localMode = false;
  bool raMode = false;
  bool forcedChat = false;
  bool verticalLayout = false;
  bool splitLayout = true;
  bool coSysopSelected = false;
  bool soundOn = true;
  bool soundOutputMissing = false;  // the chosen output could not sound at the first tone
  bool quietUser = false;
  bool vipUser = false;
  bool ignoreHours = false;
  bool macrosLoaded = false;
  std::string pageTunePath;
  PString<80> pageReason;
  PString<40> startTime;  // HH:MM
  PString<40> startDate;  // MM-DD-YY
  std::uint16_t dayOfWeek = 0;
  bool logOpen = false;
  std::int16_t pageCountdown = 0;  // seconds of a page, from pageDuration
  // The outcome of the page: the SysOp answered (C, 1, 2, 3), the SysOp
  // ended it (any of those or A), the caller aborted it (Ctrl-K). An
  // exhausted countdown leaves all three false.
  bool answered = false;
  bool pageEndedBySysop = false;
  bool callerAborted = false;

  // Colours and owners of the split-screen chat's windows.
  ColourSet topColours;
  ColourSet bottomColours;
  WindowOwner topOwner = WindowOwner::kSysop;
  WindowOwner bottomOwner = WindowOwner::kCaller;

  // How the caller's line is reached; the host switches and DOOR32.SYS fill it.
  platform::ConnectionRequest connection;
  // A host switch chose the line kind or the socket handle, so DOOR32.SYS
  // does not override it.
  bool connectionKindFromSwitch = false;
  // DOOR32.SYS said local while its handle named an open socket: the caller
  // is on standard input and output (HandedOverLine.h).
  bool callerBehindLocalDropFile = false;

  std::array<PString<255>, kQuietUserSlots> quietUsers;  // upper-cased
  std::array<PString<35>, kVipSlots> vipUsers;
  std::vector<MacroEntry> macros;  // kMacroSlots entries once allocated (MakeMacroTable)
};

// Ends the run with an exit code. Thrown by EndSession and by the start-up
// refusals; caught once, at the top of the run.
class SessionEnd : public std::exception {
 public:
  explicit SessionEnd(int exit_code) : exit_code_(exit_code) {}
  int exit_code() const noexcept { return exit_code_; }
  const char* what() const noexcept override { return "session ended"; }

 private:
  int exit_code_;
};

}  // namespace vel::door
