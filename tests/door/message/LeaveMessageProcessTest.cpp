// The built door as a BBS runs it, with this test at the other end of the
// caller's socket: the page goes unanswered, the caller says Y and writes
// his message in the door's own editor or in a small external editor script
// that reads his lines from its standard input; the message is then in the
// Hudson board or the JAM base as another BBS program reads it.

#include <gtest/gtest.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <array>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "common/ConfigRecord.h"
#include "msgbase/BaseReader.h"
#include "tests/support/DoorDirectory.h"
#include "tests/support/HeadlessProgram.h"

namespace vel::door::testing {
namespace {

namespace fs = std::filesystem;
namespace mt = msgbase::testing;

// A door that neither ends nor talks for this long is stuck.
constexpr int kStuckDoorMs = 30'000;

// The caller's end of the socket: what he saw (colour and cursor codes
// taken out), waiting for a text before he answers.
class Caller {
 public:
  explicit Caller(int fd) : fd_(fd) {}

  // False when the door ended or went quiet first.
  bool WaitFor(const std::string& text) {
    while (seen_.find(text, searched_) == std::string::npos) {
      if (!ReadSome()) return false;
    }
    searched_ = seen_.find(text, searched_) + text.size();
    return true;
  }
  void Send(const std::string& text) { ::send(fd_, text.data(), text.size(), MSG_NOSIGNAL); }
  // The caller's terminal closes the connection; what the door still sends
  // is not read.
  void HangUp() { ::shutdown(fd_, SHUT_RDWR); }
  void ReadToEnd() {
    while (ReadSome()) {
    }
  }
  const std::string& seen() const { return seen_; }

 private:
  bool ReadSome() {
    pollfd p{fd_, POLLIN, 0};
    if (::poll(&p, 1, kStuckDoorMs) <= 0) return false;
    std::array<char, 4096> buffer{};
    const ssize_t n = ::recv(fd_, buffer.data(), buffer.size(), 0);
    if (n <= 0) return false;
    for (ssize_t i = 0; i < n; ++i) Take(buffer[static_cast<std::size_t>(i)]);
    return true;
  }
  void Take(char ch) {
    if (in_escape_) {
      if (ch != '[' && ch >= 0x40 && ch <= 0x7E) in_escape_ = false;
      return;
    }
    if (ch == '\033') {
      in_escape_ = true;
      return;
    }
    seen_ += ch;
  }

  int fd_;
  std::string seen_;
  std::size_t searched_ = 0;
  bool in_escape_ = false;
};

// One node of the BBS: its directory with the door's settings, and the call
// the door takes there.
class MessageNode {
 public:
  MessageNode() {
    config_ = PagingConfig(1);
    config_.bbsName = "Test BBS";
    config_.sysopName = "Sam Sysop";
    config_.pageReasonHeader = "Why do you page?";
    config_.notHereString = "The SysOp is not here.";
    config_.leaveMessageString = "Leave a message? (Y/n)";
    config_.useTearline = true;
    config_.originLine = "Test BBS";
    config_.messageAttribute = 72;
    fs::create_directory(Dir() / "msg");
  }

  fs::path Dir() const { return fs::path(dir_.path()); }
  std::string BaseDir() const { return (Dir() / "msg").string(); }

  void UseHudson() {
    config_.boardNumber = 1;
    config_.msgBasePath = BaseDir();
  }
  void UseJam() {
    mt::CreateJamBase(BaseDir(), "sysop", 1);
    config_.useJamBase = true;
    config_.msgBasePath = BaseDir() + "/SYSOP";
  }
  void UseBase(bool jam) {
    if (jam) {
      UseJam();
    } else {
      UseHudson();
    }
  }
  // An editor as a BBS might have one: it says it is ready, reads the
  // caller's lines from its standard input until a line ".", and writes them
  // with the sender from MsgInf to MSGTMP in its current directory.
  void UseEditorScript() {
    const fs::path script = Dir() / "editor.sh";
    dir_.Write("editor.sh",
               "#!/bin/sh\n"
               "printf 'Script editor ready\\r\\n'\n"
               "printf 'From %s\\r\\n' \"$(head -n 1 MsgInf | tr -d '\\r')\" > MSGTMP\n"
               "while IFS= read -r line; do\n"
               "  line=$(printf '%s' \"$line\" | tr -d '\\r')\n"
               "  [ \"$line\" = . ] && break\n"
               "  printf '%s\\r\\n' \"$line\" >> MSGTMP\n"
               "done\n");
    fs::permissions(script, fs::perms::owner_all);
    // Named from the door's directory: the line is split at blanks, and the
    // node's directory (under TMPDIR) may hold one.
    config_.externalEditor = "./editor.sh";
  }

  // Starts the door on a socket, pages as the caller, lets the page run out,
  // answers Y and hands over to `write_message`; then reads until the door
  // ends and returns its exit code.
  int Call(const std::function<void(Caller&)>& write_message) {
    dir_.WriteConfig(config_);
    int pair[2];
    EXPECT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, pair), 0);
    dir_.WriteDoor32(std::to_string(pair[1]));
    const std::string dir = dir_.path();
    platform::testing::HeadlessProgram door(
        {.program = DoorProgram(),
         .args = {"/D:" + dir},
         .dir = dir,
         .env = {{"VEL", dir}, {"VELMORA_CONSOLE", "headless"}, {"VELMORA_SOUND", "none"}},
         .output = dir + "/console.txt",
         .inherit = {pair[1]}});
    ::close(pair[1]);
    door_ = &door;
    Caller caller(pair[0]);
    if (caller.WaitFor("Why do you page?")) {
      caller.Send("I need to talk\r");
      if (caller.WaitFor("Leave a message? (Y/n)")) {
        caller.Send("Y");
        write_message(caller);
      }
    }
    caller.ReadToEnd();
    ::close(pair[0]);
    door_ = nullptr;
    seen_ = caller.seen();
    return door.WaitForExit(kStuckDoorMs).value_or(-1);
  }

  // The text of the one message in the base, as a JAM or Hudson reader shows
  // it; "<none>" without one.
  std::string PostedText() const {
    if (config_.useJamBase) {
      const auto base = mt::ReadJamBase(BaseDir(), "sysop");
      if (!base || base->messages.size() != 1) return "<none>";
      EXPECT_EQ(base->messages[0].Subfield(2), "Ann Lee");
      EXPECT_EQ(base->messages[0].Subfield(3), "Sam Sysop");
      EXPECT_EQ(base->messages[0].Subfield(6), "I need to talk");
      return base->messages[0].text;
    }
    const auto base = mt::ReadHudsonBase(BaseDir());
    if (!base || base->messages.size() != 1) return "<none>";
    EXPECT_EQ(base->messages[0].from, "Ann Lee");
    EXPECT_EQ(base->messages[0].to, "Sam Sysop");
    EXPECT_EQ(base->messages[0].subject, "I need to talk");
    EXPECT_EQ(base->messages[0].attribute, 64 + 8);
    return base->messages[0].text;
  }

  std::string Pid() const { return config_.useJamBase ? "" : "\x01PID: Velmora v3.80\r"; }
  static std::string Tear() { return "--- Velmora v3.80\r * Origin: Test BBS\r"; }
  // What the caller saw of the last call.
  const std::string& seen() const { return seen_; }
  // The door of the call in progress.
  pid_t door_pid() const { return door_->pid(); }

 protected:
  DoorDirectory dir_;
  ConfigRecord config_;
  std::string seen_;
  platform::testing::HeadlessProgram* door_ = nullptr;  // the door of the call in progress
};

class LeaveMessageProcessTest : public ::testing::Test, public MessageNode {
 protected:
  // `body` for a Hudson board on this node and for a JAM base on another,
  // side by side: each call waits through the page and the closing screen.
  void OnEachBase(const std::function<void(MessageNode&)>& body) {
    MessageNode jam_node;
    const auto on = [&body](MessageNode& node, bool jam) {
      SCOPED_TRACE(jam ? "JAM" : "Hudson");
      node.UseBase(jam);
      body(node);
    };
    std::thread jam([&] { on(jam_node, true); });
    on(*this, false);
    jam.join();
  }
};

TEST_F(LeaveMessageProcessTest, ThreeLinesInTheDoorsOwnEditorReachTheBase) {
  std::string long_line;
  for (int i = 0; long_line.size() < 90; ++i) long_line += "word" + std::to_string(i) + " ";
  long_line.pop_back();
  const std::size_t cut = long_line.substr(0, 76).find_last_of(' ');
  OnEachBase([&](MessageNode& node) {
    const int code = node.Call([&](Caller& caller) {
      ASSERT_TRUE(caller.WaitFor("/S saves"));
      caller.Send("Hello Sam,\rplease call me back.\r" + long_line + "\r/S\r");
    });
    EXPECT_EQ(code, 6) << node.seen();
    EXPECT_EQ(node.PostedText(), node.Pid() + "Hello Sam,\rplease call me back.\r" +
                                     long_line.substr(0, cut) + "\r" + long_line.substr(cut + 1) + "\r" +
                                     Tear());
    EXPECT_NE(node.seen().find("Now Returning To Test BBS"), std::string::npos) << node.seen();
  });
}

TEST_F(LeaveMessageProcessTest, AnAbortInTheDoorsOwnEditorPostsNothing) {
  UseHudson();
  const int code = Call([](Caller& caller) {
    ASSERT_TRUE(caller.WaitFor("/S saves"));
    caller.Send("never mind\r/A\r");
  });
  EXPECT_EQ(code, 6) << seen_;
  EXPECT_EQ(PostedText(), "<none>");
  EXPECT_FALSE(fs::exists(Dir() / "MSGTMP"));
}

// The commonest end of a caller's message: he hangs up while typing it, or
// the BBS ends the door. His lines are kept aside, unposted, and the call
// ends as a lost carrier. Each way on a node of its own, side by side: each
// call sits out the lost carrier's closing pauses.
TEST_F(LeaveMessageProcessTest, ACallThatEndsInTheDoorsOwnEditorKeepsItsLines) {
  struct CallEnd {
    const char* name;
    int signal;  // 0: the caller hangs up
  };
  const CallEnd ends[] = {{"HangUp", 0}, {"SIGHUP", SIGHUP}, {"SIGTERM", SIGTERM}};
  const auto end_the_call = [](MessageNode& node, const CallEnd& c) {
    SCOPED_TRACE(c.name);
    node.UseHudson();
    const int code = node.Call([&](Caller& caller) {
      ASSERT_TRUE(caller.WaitFor("/S saves"));
      caller.Send("Hello Sam,\rcall me back after six");
      // The door has the line once it echoes it.
      ASSERT_TRUE(caller.WaitFor("after six"));
      if (c.signal == 0) {
        caller.HangUp();
      } else {
        ::kill(node.door_pid(), c.signal);
      }
    });
    EXPECT_EQ(code, 7) << node.seen();
    EXPECT_EQ(node.PostedText(), "<none>");
    std::vector<fs::path> kept;
    for (const auto& entry : fs::directory_iterator(node.Dir())) {
      if (entry.path().filename().string().starts_with("Unposted-")) kept.push_back(entry.path());
    }
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_TRUE(kept[0].filename().string().ends_with("-MSGTMP.txt")) << kept[0];
    EXPECT_EQ(ReadFileText(kept[0].string()), "Hello Sam,\r\ncall me back after six\r\n");
    const std::string log = ReadFileText((node.Dir() / "VELMORA.LOG").string());
    EXPECT_NE(log.find("not posted (call ended), kept as " + kept[0].filename().string()), std::string::npos)
        << log;
  };
  std::vector<std::unique_ptr<MessageNode>> nodes;
  std::vector<std::thread> calls;
  for (const CallEnd& c : ends) {
    MessageNode& node = *nodes.emplace_back(std::make_unique<MessageNode>());
    calls.emplace_back([&, c] { end_the_call(node, c); });
  }
  for (std::thread& call : calls) call.join();
}

TEST_F(LeaveMessageProcessTest, AnEditorScriptReadsTheCallersLinesFromItsStandardInput) {
  OnEachBase([](MessageNode& node) {
    node.UseEditorScript();
    const int code = node.Call([](Caller& caller) {
      ASSERT_TRUE(caller.WaitFor("Script editor ready"));
      caller.Send("Hi from the script\r\nsecond line\r\n.\r\n");
    });
    EXPECT_EQ(code, 6) << node.seen();
    EXPECT_EQ(node.PostedText(), node.Pid() + "From Ann Lee\rHi from the script\rsecond line\r" + Tear());
    EXPECT_NE(node.seen().find("Swapping Out For External Message Editor.. "), std::string::npos)
        << node.seen();
  });
}

}  // namespace
}  // namespace vel::door::testing
