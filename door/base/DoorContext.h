#pragma once
// Everything one run of the door works on: the host, the configuration, the
// session state, the open EXITINFO.BBS and the activity log. Every door module
// takes it by reference; nothing of it is global.

#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "common/ConfigRecord.h"
#include "common/SiteSettings.h"
#include "door/base/ActivityLog.h"
#include "door/base/ExitInfoRecord.h"
#include "door/base/IdleGuard.h"
#include "door/base/Session.h"
#include "doorio/DoorIo.h"
#include "platform/Host.h"

namespace vel::door {

struct DoorContext;

// The door I/O layer's watchdog (lost carrier, time used up) ends the call
// through EndSession.
class IoSessionEnding final : public doorio::SessionEnding {
 public:
  explicit IoSessionEnding(DoorContext& door) : door_(door) {}
  [[noreturn]] void EndSession(int exit_code) override;

 private:
  DoorContext& door_;
};

struct DoorContext {
  explicit DoorContext(platform::Host& h) : host(h), log(h.files, h.clock) {}

  platform::Host& host;
  ConfigRecord config;
  // Velmora.ini and its environment variables, read once at start-up: the
  // one place every feature takes these settings from.
  SiteSettings settings;
  SessionState state;
  ChatTimer chatTimer;
  // The minute (HH:MM) the minute tick last counted; start-up's minute is
  // the first, so the tick counts only minutes that turn during the call.
  std::string minuteCounted;
  ExitInfoFile exitInfo;
  ActivityLog log;
  // The door's one path to the caller and the local screen.
  IoSessionEnding ioEnding{*this};
  doorio::DoorIo io{host, ioEnding};
  // What the start-up said after its title, for a start-up that ends: a BBS
  // that sends standard output nowhere still gets it on standard error and
  // in the log.
  std::vector<std::string> startUpLines;
  // What the call's end must not skip, whichever way it comes (a lost
  // carrier, the BBS's SIGHUP or SIGTERM, the time used up): EndSession runs
  // it once, before the exit line. Set through WhenTheCallEnds.
  std::function<void()> beforeEnd;
  // The idle limit of the place that waits for text now (IdleWatch); none elsewhere.
  std::optional<IdleGuard> idleGuard;
  // What the consoles that watch every node are told the door is doing
  // (set through ActivityScope).
  platform::DoorActivity activity = platform::DoorActivity::kInDoor;
};

// Sets `beforeEnd` for as long as it lives (the door's own message editor
// keeps the caller's lines that way); it must not throw.
class WhenTheCallEnds {
 public:
  WhenTheCallEnds(DoorContext& door, std::function<void()> work) : door_(door) {
    door_.beforeEnd = std::move(work);
  }
  ~WhenTheCallEnds() { door_.beforeEnd = nullptr; }
  WhenTheCallEnds(const WhenTheCallEnds&) = delete;
  WhenTheCallEnds& operator=(const WhenTheCallEnds&) = delete;

 private:
  DoorContext& door_;
};

// EXITINFO.BBS and UserOn.BBS are the BBS's only while a remote RemoteAccess
// caller is served.
inline bool UsesExitInfo(const DoorContext& door) { return door.state.raMode && !door.state.localMode; }

// A start-up or error message on the local console, followed by a line end.
void Say(DoorContext& door, std::string_view text);

// A run that ends before its session screen: the start-up's lines into the
// log when it is open; returned as UTF-8 text for standard error.
std::string ReportStartUpEnd(DoorContext& door);

// A refusal during start-up: blink restored, the run ends with `code`; the log
// is not touched.
[[noreturn]] void EndStartUp(DoorContext& door, int code);

// The common exit: `beforeEnd`, the exit line (when the log is open), log
// closed, the door I/O layer shut down, macro table released, blink restored,
// then the run ends with `code`.
[[noreturn]] void EndSession(DoorContext& door, int code);

// "> " date " " time " Vel\376 " + the caller's name + text.
void LogCallerEvent(DoorContext& door, std::string_view text);
void LogStamped(DoorContext& door, std::string_view text);
void LogLine(DoorContext& door, std::string_view text);

// The EXITINFO.BBS record over the open file (a remote RemoteAccess caller only).
void WriteExitInfo(DoorContext& door);

}  // namespace vel::door
