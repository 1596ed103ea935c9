// The SysOp's tools in the built door, as a SysOp and a caller meet them:
// velmora-door-host hands a TCP caller to the door in a forced chat, the
// SysOp's keyboard and terminal are a tmux pane.

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <thread>

#include "common/ConfigRecord.h"
#include "door/base/ExitInfoRecord.h"
#include "platform/testing/TempDirectory.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/ShellOutput.h"

namespace vel::door::testing {
namespace {

using platform::testing::ShellOutput;

constexpr int kWaitMs = 20'000;

std::string ReadFileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int FreePort() {
  const int fd = socket(AF_INET, SOCK_STREAM, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  bind(fd, reinterpret_cast<sockaddr*>(&address), sizeof address);
  socklen_t length = sizeof address;
  getsockname(fd, reinterpret_cast<sockaddr*>(&address), &length);
  close(fd);
  return ntohs(address.sin_port);
}

class Caller {
 public:
  ~Caller() {
    if (fd_ >= 0) close(fd_);
  }
  bool Connect(int port) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (std::chrono::steady_clock::now() < give_up) {
      fd_ = socket(AF_INET, SOCK_STREAM, 0);
      sockaddr_in address{};
      address.sin_family = AF_INET;
      address.sin_port = htons(static_cast<std::uint16_t>(port));
      address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
      if (connect(fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0) return true;
      close(fd_);
      fd_ = -1;
      std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return false;
  }
  bool ReadUntil(const std::string& text) {
    char buffer[4096];
    while (received_.find(text) == std::string::npos) {
      pollfd p{fd_, POLLIN, 0};
      if (poll(&p, 1, kWaitMs) <= 0) return false;
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return false;
      received_.append(buffer, static_cast<std::size_t>(n));
    }
    return true;
  }
  // Takes in what has come meanwhile.
  void Drain() {
    char buffer[4096];
    pollfd p{fd_, POLLIN, 0};
    while (poll(&p, 1, 200) > 0) {
      const ssize_t n = recv(fd_, buffer, sizeof buffer, 0);
      if (n <= 0) return;
      received_.append(buffer, static_cast<std::size_t>(n));
    }
  }
  const std::string& received() const { return received_; }

 private:
  int fd_ = -1;
  std::string received_;
};

class ToolsProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = platform::testing::BuiltProgram("tools/velmora-door-host");
    door_ = platform::testing::BuiltProgram("door/Velmora");
    if (host_.empty()) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
    if (ShellOutput("tmux -V 2>/dev/null").empty()) GTEST_SKIP() << "tmux not installed";
    ConfigRecord config = DefaultConfigRecord();
    config.dropFileType = 3;
    config.remoteAccessMode = true;
    config.screenGrabFile = "VelDump.Txt";
    Write("Velmora.Cfg", WriteConfigRecord(config));
    ExitInfoRecord record;
    record.userName = "Test Caller";
    record.securityLevel = 100;
    record.timeLimit = 60;
    Write("EXITINFO.BBS", WriteExitInfoBytes(record));
    std::ofstream(dir_.path() + "/PAGE.VEL") << "TONE 440 20\r\n";
    std::ofstream(dir_.path() + "/NEWS.TXT") << "The news of the day\r\n";
  }
  template <class Bytes>
  void Write(const std::string& name, const Bytes& bytes) {
    std::ofstream(dir_.path() + "/" + name, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
  }
  std::string Pane() { return ShellOutput(tmux_ + "capture-pane -p -t t"); }
  void Keys(const std::string& keys) {
    ShellOutput(tmux_ + "send-keys -t t " + keys);
    std::this_thread::sleep_for(std::chrono::milliseconds(700));
  }
  // Waits until the pane shows the text.
  bool PaneShows(const std::string& text) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::milliseconds(kWaitMs);
    while (std::chrono::steady_clock::now() < give_up) {
      if (Pane().find(text) != std::string::npos) return true;
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    return false;
  }

  std::string host_;
  std::string door_;
  std::string tmux_ = "tmux -L velmora-" + std::to_string(std::random_device{}()) + " -f /dev/null ";
  platform::testing::TempDirectory dir_;
};

TEST_F(ToolsProcess, CaptureViewerShellAndEditorFromAChat) {
  const int port = FreePort();
  const std::string script = "cd '" + dir_.path() + "' && SHELL=/bin/sh VELMORA_SOUND=none " + host_ +
                             " --once --name 'Test Caller' --port " + std::to_string(port) + " -- " + door_ +
                             " /F; echo rc=\\$?; tmux wait-for -S done; tmux wait-for never";
  ShellOutput(tmux_ + "new-session -d -x 80 -y 25 -s t \"" + script + "\"");
  Caller caller;
  ASSERT_TRUE(caller.Connect(port));
  ASSERT_TRUE(PaneShows("CTRL-U = User Help")) << Pane();
  Keys("'Hello there'");

  // ALT-G twice: two blocks.
  Keys("M-g");
  Keys("M-g");
  const std::string dump = ReadFileText(dir_.path() + "/VelDump.Txt");
  std::size_t blocks = 0;
  for (auto at = dump.find("- Screen Capture at "); at != std::string::npos;
       at = dump.find("- Screen Capture at ", at + 1)) {
    ++blocks;
  }
  EXPECT_EQ(blocks, 2u) << dump;
  EXPECT_NE(dump.find("\r\nHello there\r\n"), std::string::npos) << dump;

  // ALT-T: the file on both screens.
  Keys("M-t");
  Keys("NEWS.TXT Enter");
  EXPECT_TRUE(caller.ReadUntil("The news of the day")) << caller.received();
  EXPECT_TRUE(PaneShows("Press ENTER To Continue")) << Pane();
  Keys("Enter");
  EXPECT_TRUE(PaneShows("Hello there")) << Pane();

  // ALT-J: the shell on the SysOp's terminal; exit brings the chat back.
  caller.Drain();
  const std::size_t before_shell = caller.received().size();
  Keys("M-j");
  EXPECT_TRUE(PaneShows("Type EXIT")) << Pane();
  Keys("'echo SHELL-$((40+2))' Enter");
  EXPECT_TRUE(PaneShows("SHELL-42")) << Pane();
  Keys("exit Enter");
  EXPECT_TRUE(PaneShows("CTRL-U = User Help")) << Pane();
  EXPECT_NE(Pane().find("Hello there"), std::string::npos) << Pane();
  caller.Drain();
  EXPECT_EQ(caller.received().find("SHELL-42", before_shell), std::string::npos) << caller.received();

  // ALT-E: the security level changed and saved.
  Keys("M-e");
  EXPECT_TRUE(PaneShows("Online RemoteAccess User Profile Editor")) << Pane();
  Keys("b C-y 250 Enter");
  Keys("Escape");
  EXPECT_TRUE(PaneShows("Save Changes?")) << Pane();
  Keys("y");
  const auto bytes = ReadFileText(dir_.path() + "/EXITINFO.BBS");
  const auto saved = ReadExitInfo(std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()),
                                                                 bytes.size()));
  EXPECT_EQ(saved.securityLevel, 250);

  Keys("Escape");
  const bool finished = std::system(("timeout 20 " + tmux_ + "wait-for done").c_str()) == 0;
  const std::string after = Pane();
  ShellOutput(tmux_ + "kill-server 2>/dev/null");
  ASSERT_TRUE(finished) << after;
  EXPECT_NE(after.find("rc=0"), std::string::npos) << after;
}

}  // namespace
}  // namespace vel::door::testing
