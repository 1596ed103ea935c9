// The SysOp's tools with real child processes: the caller on a socket (with
// the door's telnet handling), the SysOp's terminal a pseudo-terminal.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <stdlib.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <atomic>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>

#include "ToolDoor.h"
#include "door/tools/SysopTools.h"
#include "platform/MergedKeyboard.h"
#include "platform/PosixProcessRunner.h"
#include "platform/comm/StreamLine.h"
#include "sysop_console/ConsoleClient.h"
#include "sysop_console/HostConsoles.h"
#include "tests/support/WaitUntil.h"

namespace vel::door::testing {
namespace {

// Everything that arrives on a descriptor until it stays quiet for a moment.
std::string Drain(int fd, int quiet_ms) {
  std::string text;
  std::array<char, 512> buffer{};
  pollfd p{fd, POLLIN, 0};
  while (poll(&p, 1, quiet_ms) > 0) {
    const ssize_t n = read(fd, buffer.data(), buffer.size());
    if (n <= 0) break;
    text.append(buffer.data(), static_cast<std::size_t>(n));
  }
  return text;
}

// The SysOp's terminal: a pseudo-terminal whose far end the test types on.
class PtyTerminal final : public platform::TerminalHandover {
 public:
  PtyTerminal() {
    master_ = posix_openpt(O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(master_, 0);
    EXPECT_EQ(grantpt(master_), 0);
    EXPECT_EQ(unlockpt(master_), 0);
    slave_ = open(ptsname(master_), O_RDWR | O_NOCTTY | O_CLOEXEC);
    EXPECT_GE(slave_, 0);
  }
  ~PtyTerminal() override {
    close(slave_);
    close(master_);
  }
  void Release() override { events += "release "; }
  void Reclaim() override { events += "reclaim "; }
  int input_fd() const override { return slave_; }
  int output_fd() const override { return slave_; }
  void Announce(std::string_view text) override {
    const std::string line = std::string(text) + "\r\n";
    EXPECT_EQ(write(slave_, line.data(), line.size()), static_cast<ssize_t>(line.size()));
  }
  void Type(std::string_view keys) {
    EXPECT_EQ(write(master_, keys.data(), keys.size()), static_cast<ssize_t>(keys.size()));
  }
  // What the terminal has shown once it shows `last` (a pseudo-terminal
  // passes the program's output on in its own time).
  std::string ShownUntil(std::string_view last) {
    std::string shown;
    platform::testing::WaitUntil([&] {
      shown += Drain(master_, 0);
      return shown.find(last) != std::string::npos;
    });
    return shown;
  }

  std::string events;

 private:
  int master_ = -1;
  int slave_ = -1;
};

// The BBS's socket for the door, telnet on it, and the caller's far end.
class SocketCaller final : public platform::Connections {
 public:
  SocketCaller() {
    EXPECT_EQ(socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds_.data()), 0);
    // A descriptor handed over by a BBS is inherited, not close-on-exec.
    door_end_ = dup(fds_[1]);
    close(fds_[1]);
  }
  ~SocketCaller() override { close(fds_[0]); }
  std::unique_ptr<platform::CommPort> Open(const platform::ConnectionRequest&,
                                           const platform::Termination& termination) override {
    platform::comm::LineOptions options;
    options.kind = platform::comm::LineKind::kSocket;
    options.in_fd = options.out_fd = door_end_;
    options.owns_fds = true;
    options.telnet = true;
    return std::make_unique<platform::comm::StreamLine>(options, termination);
  }
  void Send(std::string_view bytes) {
    EXPECT_EQ(write(fds_[0], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  // What has reached the caller by now: what the door writes to its end of
  // the socket is there at once.
  std::string Received() { return Drain(fds_[0], 0); }
  // What the caller receives while `run` runs, read as it comes (the door
  // waits for its output to be taken before it lends the line out).
  // Once `prompt` has come, the caller types `answer`.
  std::string ReceivedDuring(const std::function<void()>& run, std::string_view prompt = {},
                             std::string_view answer = {}) {
    std::atomic<bool> done{false};
    std::string text;
    std::thread reader([&] {
      bool answered = prompt.empty();
      while (!done) {
        text += Drain(fds_[0], 50);
        if (!answered && text.find(prompt) != std::string::npos) {
          Send(answer);
          answered = true;
        }
      }
      text += Drain(fds_[0], 50);
    });
    run();
    done = true;
    reader.join();
    return text;
  }
  int door_end() const { return door_end_; }

 private:
  std::array<int, 2> fds_{-1, -1};
  int door_end_ = -1;
};

// The door's own terminal, the caller and the children as the real host has them.
class RealChildren : public ::testing::Test {
 protected:
  // The chat as it stands when the SysOp's key comes.
  void PrepareChat(DoorContext& door) {
    door.config = DefaultConfigRecord();
    door.config.dropToDosString = "Gone to DOS";
    door.state.caller.fullName = "Ann Lee";
    door.state.caller.commPort = 1;
    t.env().Set("SHELL", "/bin/sh");
    t.env().Set("PATH", t.dir() + ":/usr/bin:/bin");
    EXPECT_TRUE(door.io.Open(1, 38400, 3600));
    t.screen().PutText(1, 3, "Hello Ann", 0x0F);
    t.screen().PutText(1, 15, "Hi SysOp", 0x0E);
    t.screen().GotoXY(10, 15);
  }

  void WriteScript(const std::string& name, const std::string& text) {
    t.WriteTextFile(name, text);
    std::filesystem::permissions(t.HostPathOf(name), std::filesystem::perms::owner_all);
  }

  platform::testing::TestHost t;
  PtyTerminal terminal;
  SocketCaller caller;
  // As the real host's: the caller's line sends what it gathered before a child starts.
  platform::PosixProcessRunner runner{&terminal, [this] { t.waiter().BeforeBlocking(); }};
};

class RealChildrenTest : public RealChildren {
 protected:
  RealChildrenTest() { PrepareChat(door); }

  platform::Host host{t.clock(), t.waiter(), t.screen(), t.keyboard(),    t.speaker(),  t.files(),
                      t.env(),   caller,     runner,     t.termination(), t.launcher(), t.consoles()};
  DoorContext door{host};
};

TEST_F(RealChildrenTest, TheRemoteUtilityTalksToTheCallerOnItsSocket) {
  WriteScript("remote.sh",
              "#!/bin/sh\n"
              "printf 'Your name? '\n"
              "read name\n"
              "echo \"Hello $name, your line is $1, speed $2\"\n"
              "[ -e /dev/fd/$1 ] && echo 'the line keeps its number'\n");
  door.config.externalDosUtil = "remote.sh *H *B";
  door.state.caller.speedText = "0 BPS";
  caller.Received();
  const auto before = t.screen().Text();
  t.keyboard().Type("y");

  const std::string received =
      caller.ReceivedDuring([&] { EXPECT_EQ(DropToDos(door, {}), 18); }, "Your name? ", "Ann\n");
  const std::string fd = std::to_string(caller.door_end());
  EXPECT_NE(received.find("Your name? Hello Ann, your line is " + fd +
                          ", speed 0 BPS\nthe line keeps its number\n"),
            std::string::npos)
      << received;
  EXPECT_EQ(terminal.events, "release reclaim ");
  // The chat's screen is back as it was, the notice under the top window's text.
  auto after = t.screen().Text();
  EXPECT_EQ(after[3].substr(0, 11), "Gone to DOS");
  after[3] = before[3];
  EXPECT_EQ(after, before);
  // The door has its line again.
  door.io.Write("back");
  t.waiter().BeforeBlocking();  // the door waits: what it wrote goes out
  EXPECT_EQ(caller.Received(), "back");
  caller.Send("k");
  const doorio::DoorEvent key = door.io.Next(doorio::Listen::kBothSides, t.clock().MonotonicMs());
  EXPECT_EQ(key.kind, doorio::DoorEvent::Kind::kKey);
  EXPECT_EQ(key.key.side, platform::KeySide::kRemote);
}

TEST_F(RealChildrenTest, TheShellIsTheSysopsAloneAndTheCallerSeesNoneOfIt) {
  caller.Received();
  const std::string fd = std::to_string(caller.door_end());
  // The answers are worked out by the shell, so the terminal's echo of the
  // typed line never holds them.
  terminal.Type("echo shell-$((6*7)); [ -e /dev/fd/" + fd +
                " ] && echo in$((1))herited; echo to-$((0))stdout; exit\n");
  const std::string received = caller.ReceivedDuring([&] { EXPECT_EQ(DropToDos(door, {}), 18); });
  const std::string shown = terminal.ShownUntil("to-0stdout");
  EXPECT_NE(shown.find("Type EXIT"), std::string::npos) << shown;
  EXPECT_NE(shown.find("shell-42"), std::string::npos) << shown;
  EXPECT_NE(shown.find("to-0stdout"), std::string::npos) << shown;
  EXPECT_EQ(shown.find("in1herited"), std::string::npos) << shown;
  EXPECT_EQ(received.find("shell-42"), std::string::npos) << received;
  EXPECT_EQ(received.find("to-0stdout"), std::string::npos) << received;
  EXPECT_EQ(received.find("Type EXIT"), std::string::npos) << received;
  EXPECT_EQ(WithoutAnsi(received), "Gone to DOS");
}

TEST_F(RealChildrenTest, NoShellForADoorWhoseTerminalIsTheCallers) {
  // The host gives such a door no terminal to hand over.
  platform::PosixProcessRunner headless(nullptr);
  platform::Host callers_terminal{t.clock(),   t.waiter(),      t.screen(),   t.keyboard(),
                                  t.speaker(), t.files(),       t.env(),      caller,
                                  headless,    t.termination(), t.launcher(), t.consoles()};
  DoorContext stdio_door(callers_terminal);
  stdio_door.config = DefaultConfigRecord();
  ASSERT_TRUE(stdio_door.io.Open(1, 38400, 3600));
  caller.Received();
  EXPECT_EQ(DropToDos(stdio_door, {}), 0);
  EXPECT_EQ(caller.Received(), "");
  EXPECT_EQ(terminal.events, "");
}

// The door with its console socket, as a headless door's host opens it,
// and a terminal of its own besides.
class RawConsoleTest : public RealChildren {
 protected:
  RawConsoleTest() {
    const platform::ConsoleOpening opening = consoles.Listen(t.dir() + "/run", 1);
    EXPECT_EQ(opening.outcome, platform::ConsoleOpening::Outcome::kListening) << opening.problem;
    socket_path = opening.path;
    PrepareChat(door);
  }

  platform::KeptScrollLock kept;
  platform::MergedKeyboard keyboard{kept};
  sysop_console::HostConsoles consoles{t.screen(), keyboard, t.clock(), t.termination()};
  platform::Host host{t.clock(), t.waiter(), t.screen(), keyboard,        t.speaker(),  t.files(),
                      t.env(),   caller,     runner,     t.termination(), t.launcher(), consoles};
  DoorContext door{host};
  std::string socket_path;
};

// A raw client attaches and presses ALT-J without ever sending a Terminal
// frame: the door's own terminal is not handed to a shell, nothing starts
// for the client, the caller sees nothing, and the client is told why on the
// status bar it shows.
TEST_F(RawConsoleTest, AltJFromAConsoleWithoutATerminalRunsNothingAnywhere) {
  using sysop_console::FrameType;
  auto raw = sysop_console::ConsoleClient::Connect(socket_path, vel::platform::kNoTermination);
  ASSERT_TRUE(raw);
  keyboard.Poll();
  raw->Send(FrameType::kAttach, sysop_console::EncodeVersion());
  raw->Send(FrameType::kKeys, std::vector<std::uint8_t>{0, platform::scan::AltLetter('J')});
  std::optional<platform::KeyEvent> key;
  platform::testing::WaitUntil(
      [&] {
        keyboard.Poll();
        return (key = keyboard.TakeKeyEvent()).has_value();
      },
      platform::testing::kEffectWaitMs, 1);
  ASSERT_TRUE(key && key->extended);
  EXPECT_FALSE(key->source.own_terminal());
  caller.Received();

  EXPECT_EQ(DropToDos(door, key->source), 0);
  EXPECT_EQ(terminal.events, "") << "the door's own terminal was never handed over";
  EXPECT_EQ(caller.Received(), "");
  std::string status_row;
  platform::testing::WaitUntil(
      [&] {
        raw->Poll();
        while (auto frame = raw->Next()) {
          EXPECT_NE(frame->type, FrameType::kShellStart);
          if (frame->type != FrameType::kCells || frame->payload.size() < 2 || frame->payload[0] != 25)
            continue;
          for (std::size_t at = 2; at < frame->payload.size(); at += 2)
            status_row += static_cast<char>(frame->payload[at]);
        }
        return status_row.find("ALT-J") != std::string::npos;
      },
      platform::testing::kEffectWaitMs, 1);
  EXPECT_NE(status_row.find("ALT-J: no shell here - this console has not told the door its terminal size"),
            std::string::npos)
      << status_row;
}

}  // namespace
}  // namespace vel::door::testing
