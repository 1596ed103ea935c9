#pragma once
// Everything a scenario needs in place of the machine: a virtual clock, the
// SysOp's scripted keys, an in-memory caller, the screen with its console
// transcript, a recording speaker, child programs that are only recorded, an
// environment of its own and a fresh temporary directory (removed at the end)
// that the file system is rooted in.
//
//   TestHost t;
//   t.WriteTextFile("Velmora.Cfg", ...);
//   t.keyboard().Pause(2000).Type("C");
//   t.caller().Send("Hello\r");
//   RunDoor(t.host(), {"/D:."});
//   EXPECT_EQ(t.ReadTextFile("velmora.log"), ...);

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/Host.h"
#include "platform/Screen.h"
#include "platform/Speaker.h"
#include "platform/VirtualClock.h"
#include "platform/testing/RecordingConsoles.h"
#include "platform/testing/RecordingLauncher.h"
#include "platform/testing/RecordingProcessRunner.h"
#include "platform/testing/RecordingRenderer.h"
#include "platform/testing/ScriptTimeline.h"
#include "platform/testing/ScriptedKeyboard.h"
#include "platform/testing/ScriptedTermination.h"
#include "platform/testing/TempDirectory.h"
#include "platform/testing/TestCommPort.h"
#include "platform/testing/TestWaiter.h"

namespace vel::platform::testing {

class TestHost {
 public:
  // The clock starts on Monday 1 June 1998 at 12:00 unless told otherwise.
  TestHost();
  explicit TestHost(const LocalTime& start);
  TestHost(const TestHost&) = delete;
  TestHost& operator=(const TestHost&) = delete;

  Host& host() { return host_; }

  VirtualClock& clock() { return clock_; }
  ScriptTimeline& timeline() { return timeline_; }
  ScriptedKeyboard& keyboard() { return keyboard_; }
  TestCommPort& caller() { return caller_; }
  // The BBS's SIGTERM or SIGHUP: t.Pause(30000); t.termination().Request();
  ScriptedTermination& termination() { return termination_; }
  TestConnections& connections() { return connections_; }
  TestWaiter& waiter() { return waiter_; }
  Screen& screen() { return screen_; }
  RecordingRenderer& console() { return console_; }
  RecordingSpeaker& speaker() { return speaker_; }
  FileSystem& files() { return files_; }
  MapEnvironment& env() { return env_; }
  RecordingProcessRunner& processes() { return processes_; }
  RecordingLauncher& launcher() { return launcher_; }
  RecordingConsoles& consoles() { return consoles_; }

  // Moves the script's cursor on (for keys and caller alike).
  void Pause(std::int64_t ms) { timeline_.Pause(ms); }

  // The temporary directory (host path), also the file system's current directory.
  const std::string& dir() const { return dir_.path(); }
  // Files by host path relative to dir(), names exactly as given ("/"
  // separated); missing directories are created on writing.
  std::string HostPathOf(std::string_view relative) const;
  void WriteFile(std::string_view relative, std::span<const std::uint8_t> bytes);
  void WriteTextFile(std::string_view relative, std::string_view text);
  void MakeDirectory(std::string_view relative);
  bool FileExists(std::string_view relative) const;
  std::optional<std::vector<std::uint8_t>> ReadFile(std::string_view relative) const;
  std::optional<std::string> ReadTextFile(std::string_view relative) const;

 private:
  TempDirectory dir_;
  VirtualClock clock_;
  ScriptTimeline timeline_{clock_};
  ScriptedKeyboard keyboard_{timeline_};
  TestCommPort caller_{timeline_};
  ScriptedTermination termination_{timeline_};
  TestConnections connections_{caller_};
  Screen screen_;
  RecordingRenderer console_;
  TestWaiter waiter_{clock_, timeline_, screen_};
  RecordingSpeaker speaker_{clock_};
  MapEnvironment env_;
  FileSystem files_{dir_.path(), env_, termination_};
  RecordingProcessRunner processes_;
  RecordingLauncher launcher_;
  RecordingConsoles consoles_{clock_};
  Host host_{clock_, waiter_,      screen_,    keyboard_,    speaker_,  files_,
             env_,   connections_, processes_, termination_, launcher_, consoles_};
};

}  // namespace vel::platform::testing
