#pragma once
// A caller on COM1 who pages: a RemoteAccess installation with EXITINFO.BBS
// and UserOn.BBS, paging open at every hour, and the two screens taken at
// chosen moments of the run (the session's end clears them).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "DoorScenario.h"
#include "platform/Screen.h"
#include "tests/support/CallerTerminal.h"

namespace vel::door::testing {

// Both screens at one moment: the local grid and the caller's terminal.
struct Screens {
  bool taken = false;
  platform::Screen local;
  std::string sent;  // what the caller had received by then
  std::unique_ptr<CallerTerminal> caller;
  std::vector<std::string> log;
};

// When the caller starts typing: after the line has opened and the paging
// sequence has emptied the input buffers.
inline constexpr std::int64_t kReasonInputOpenMs = 2000;

class PagingScenario {
 public:
  PagingScenario();

  DoorScenario s;
  platform::testing::TestHost& host() { return s.host(); }
  ConfigRecord& config() { return s.config; }

  // The screens when virtual time first reaches `at_ms`.
  const Screens& ScreensAt(std::int64_t at_ms);
  // The screens at the script's cursor (the moment the next scripted event is due).
  const Screens& ScreensNow() { return ScreensAt(host().timeline().Cursor()); }

  // Runs `action` when virtual time first reaches `at_ms` (for what the
  // script cannot say, such as Scroll Lock going on).
  void DoAt(std::int64_t at_ms, std::function<void()> action);

  // The caller is in NoPage.Cfg: his pages make no sound.
  void MakeCallerQuiet();
  // The caller types after the input buffers are emptied.
  void CallerTypes(std::string_view text);

  int Run(const std::vector<std::string>& args = {});
  std::vector<std::string> Log() const { return UnstampedLogLines(s.Log()); }
  // The log without the header of a new log file.
  std::vector<std::string> EventLog() const;
  std::vector<std::uint8_t> ExitInfo();
  std::string ExitInfoReason();

 private:
  struct Watch {
    std::int64_t at_ms;
    std::unique_ptr<Screens> screens;
    std::function<void()> action;
  };
  void Take(Watch& watch);
  std::vector<Watch> watches_;
};

// The fields of EXITINFO.BBS the paging writes.
inline constexpr std::size_t kExitInfoPagesOffset = 1303;
inline constexpr std::size_t kExitInfoWantsChatOffset = 1317;
inline constexpr std::size_t kExitInfoReasonOffset = 2182;
inline constexpr std::size_t kExitInfoSecurityOffset = 691;

// Row text with the trailing blanks cut.
std::string Trimmed(std::string row);

}  // namespace vel::door::testing
