#pragma once
// The attachable SysOp's console as the programs see it: a door opens its
// console socket once it knows its node, and keeps the consoles told who is
// calling and whether a page waits. Consoles then show the screen, sound the
// tones and type the SysOp's keys through the host's screen, speaker and
// keyboard; nothing else of the program needs to know they are there.

#include <cstdint>
#include <string>

#include "platform/Keyboard.h"
#include "platform/Process.h"
#include "platform/Speaker.h"

namespace vel::platform {

// How the door's console socket came out.
struct ConsoleOpening {
  enum class Outcome {
    kListening,
    // Another running door holds the socket (the last call's, still ending):
    // this door takes it over once that one lets it go.
    kHeld,
    kUnavailable,  // no socket may be made (problem says why); the door runs without
  };
  Outcome outcome = Outcome::kUnavailable;
  std::string path;     // the socket's path (in a shared directory, in this user's own subdirectory)
  std::string problem;  // kUnavailable: one sentence naming the path
};

// What the door is doing, for the consoles that watch every node.
enum class DoorActivity : std::uint8_t {
  kInDoor,
  kPaging,
  kChatting,
  kShell,    // the SysOp in a shell or another program
  kMessage,  // the caller leaves a message
  kLastActivity = kMessage,
};
struct DoorStatus {
  DoorActivity activity = DoorActivity::kInDoor;
  int seconds_left = 0;  // of a page; 0 otherwise
  std::string reason;    // the page's reason, code page 437
  bool operator==(const DoorStatus&) const = default;
};

class ConsoleService {
 public:
  virtual ~ConsoleService() = default;
  // The socket of a node in the console directory; a directory another user
  // could write to is refused.
  virtual ConsoleOpening Listen(const std::string& directory, int node) = 0;
  // The call is over: the node's socket is given up at once, for the next
  // door on the node; consoles attached still see this door to its end.
  virtual void Release() = 0;
  virtual void SetStatus(int node, const std::string& caller_name, bool page_waiting) = 0;
  // Told where it changes: the start and countdown of a page, a chat, a
  // shell, the message editor.
  virtual void SetActivity(const DoorStatus& status) = 0;
  // The console a key was typed at (never the door's own terminal) is still
  // attached and can show a program on a terminal of its own.
  virtual bool CanRunProgram(KeySource console) const = 0;
  // Runs a program of the SysOp's (his shell) on a pseudo-terminal shown on
  // that console only, and waits for it; as ProcessRunner::Run reports.
  virtual ProcessResult RunProgram(KeySource console, const ChildProgram& program) = 0;
  // The consoles, for the wait of a program that runs elsewhere (on the
  // caller's line, the SysOp's own terminal) to serve meanwhile; nothing
  // when there are none.
  virtual ServedMeanwhile Meanwhile() { return {}; }
  // The door's speaker, sounded on every attached console too (0: silence).
  virtual void Tone(int frequency_hz) = 0;
};

// For programs that have no consoles (and the test host's default).
class NoConsoles final : public ConsoleService {
 public:
  ConsoleOpening Listen(const std::string&, int) override { return {}; }
  void Release() override {}
  void SetStatus(int, const std::string&, bool) override {}
  void SetActivity(const DoorStatus&) override {}
  bool CanRunProgram(KeySource) const override { return false; }
  ProcessResult RunProgram(KeySource, const ChildProgram&) override { return ProcessResult{false, 0, 5}; }
  void Tone(int) override {}
};

// The door's speaker, sounded on its consoles too (both hosts' RealHost).
class ConsoleToneSpeaker final : public Speaker {
 public:
  ConsoleToneSpeaker(Speaker& own, ConsoleService& consoles) : own_(own), consoles_(consoles) {}
  void Tone(int frequency_hz) override {
    own_.Tone(frequency_hz);
    consoles_.Tone(frequency_hz);
  }
  void Off() override {
    own_.Off();
    consoles_.Tone(0);
  }
  void SetNoSoundHandler(NoSoundHandler handler) override { own_.SetNoSoundHandler(std::move(handler)); }

 private:
  Speaker& own_;
  ConsoleService& consoles_;
};

}  // namespace vel::platform
