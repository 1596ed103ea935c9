// The SysOp's tools in the built door, as a SysOp and a caller meet them:
// velmora-door-host hands a TCP caller to the door in a forced chat, the
// SysOp's keyboard and terminal are a tmux pane.

#include <gtest/gtest.h>

#include <span>
#include <string>

#include "common/ConfigRecord.h"
#include "door/base/ExitInfoRecord.h"
#include "tests/support/DoorDirectory.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RequireTool.h"
#include "tests/support/TcpCaller.h"
#include "tests/support/TmuxPane.h"
#include "tests/support/WaitUntil.h"

namespace vel::door::testing {
namespace {

using platform::testing::TmuxPane;
using platform::testing::WaitForFileText;

// Twenty seconds, given both to the TCP caller and to the final wait for the program's exit.
constexpr int kWaitMs = 20'000;

// Counts the captures in a dump by their heading. An empty dump gives 0, so the count can be
// polled before the first capture is there.
std::size_t CaptureBlocks(const std::string& dump) {
  std::size_t blocks = 0;
  for (auto at = dump.find("- Screen Capture at "); at != std::string::npos;
       at = dump.find("- Screen Capture at ", at + 1)) {
    ++blocks;
  }
  return blocks;
}

// Reads the level out of the file's raw bytes. The span only borrows the string's memory; the
// level itself is returned by value.
std::uint16_t SavedSecurityLevel(const std::string& bytes) {
  return ReadExitInfo(
             std::span<const std::uint8_t>(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()))
      .securityLevel;
}

// The capture file's name must stay the one the test reads back, and RemoteAccess mode is on for
// the ALT-E step, which edits EXITINFO.BBS.
ConfigRecord ToolsConfig() {
  ConfigRecord config = Door32Config();
  config.remoteAccessMode = true;
  config.screenGrabFile = "VelDump.Txt";
  return config;
}

class ToolsProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    host_ = platform::testing::BuiltProgram("tools/velmora-door-host");
    door_ = platform::testing::BuiltProgram("door/Velmora");
    // The skip returns from SetUp at once, so no file is written and the test body does not run.
    if (host_.empty()) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
    VELMORA_REQUIRE_TOOL("tmux");
    ExitInfoRecord record;
    record.userName = "Test Caller";
    // Differs from 250, the level typed later, so reading 250 back proves that the edit was saved.
    record.securityLevel = 100;
    record.timeLimit = 60;
    const auto bytes = WriteExitInfoBytes(record);
    dir_.Write("EXITINFO.BBS", std::string(bytes.begin(), bytes.end()));
    dir_.Write("NEWS.TXT", "The news of the day\r\n");
  }
  std::string File(const std::string& name) const { return dir_.File(name); }

  std::string host_;
  std::string door_;
  DoorDirectory dir_{ToolsConfig(), "TONE 440 20\r\n"};
};

// One session carries all the tools, so the steps depend on their order: the chat line typed first
// is what the capture must contain and what must reappear after the viewer and the shell. Each
// prompt is awaited on the pane before it is answered, as keys sent early could reach whatever was
// open before it.
TEST_F(ToolsProcess, CaptureViewerShellAndEditorFromAChat) {
  const int port = platform::testing::FreeLoopbackPort();
  TmuxPane pane(
      host_ + " --once --name 'Test Caller' --port " + std::to_string(port) + " -- " + door_ + " /F",
      {.dir = dir_.path(), .env = {{"SHELL", "/bin/sh"}, {"VELMORA_SOUND", "none"}}});
  platform::testing::TcpCaller caller(kWaitMs);
  ASSERT_TRUE(caller.Connect(port));
  ASSERT_TRUE(pane.WaitFor("CTRL-U = User Help")) << pane.Text();
  pane.Type("Hello there");
  ASSERT_TRUE(pane.WaitFor("Hello there")) << pane.Text();

  // ALT-G twice: two blocks.
  pane.Keys("M-g");
  // The first block must be in the file before ALT-G is pressed again. The count then going from 1
  // to 2 shows that a second capture is appended and does not replace the first.
  ASSERT_EQ(CaptureBlocks(WaitForFileText(File("VelDump.Txt"),
                                          [](const std::string& t) { return CaptureBlocks(t) == 1; })),
            1u);
  pane.Keys("M-g");
  const std::string dump =
      WaitForFileText(File("VelDump.Txt"), [](const std::string& t) { return CaptureBlocks(t) == 2; });
  EXPECT_EQ(CaptureBlocks(dump), 2u) << dump;
  EXPECT_NE(dump.find("\r\nHello there\r\n"), std::string::npos) << dump;

  // ALT-T: the file on both screens.
  pane.Keys("M-t");
  ASSERT_TRUE(pane.WaitFor("File Path & Name:")) << pane.Text();
  pane.Keys("NEWS.TXT Enter");
  EXPECT_TRUE(caller.ReadUntil("The news of the day")) << caller.received();
  ASSERT_TRUE(pane.WaitFor("Press ENTER To Continue")) << pane.Text();
  pane.Keys("Enter");
  EXPECT_TRUE(pane.WaitUntilGone("Press ENTER To Continue")) << pane.Text();
  EXPECT_TRUE(pane.WaitFor("Hello there")) << pane.Text();

  // ALT-J: the shell on the SysOp's terminal; exit brings the chat back.
  pane.Keys("M-j");
  ASSERT_TRUE(pane.WaitFor("Type EXIT")) << pane.Text();
  // The shell works out the sum, so SHELL-42 can only come from its output; the echoed command
  // line reads SHELL-$((40+2)).
  pane.Type("echo SHELL-$((40+2))");
  pane.Keys("Enter");
  EXPECT_TRUE(pane.WaitFor("SHELL-42")) << pane.Text();
  pane.Keys("exit Enter");
  ASSERT_TRUE(pane.WaitFor("CTRL-U = User Help")) << pane.Text();
  EXPECT_TRUE(pane.WaitFor("Hello there")) << pane.Text();
  // What the SysOp types next reaches the caller after anything the shell
  // could have sent: none of the shell's output is among it.
  pane.Type(" back");
  ASSERT_TRUE(caller.ReadUntil("back")) << caller.received();
  EXPECT_EQ(caller.received().find("SHELL-42"), std::string::npos) << caller.received();

  // ALT-E: the security level changed and saved.
  pane.Keys("M-e");
  ASSERT_TRUE(pane.WaitFor("Online RemoteAccess User Profile Editor")) << pane.Text();
  // Ctrl-Y empties the field first; without it the digits would meet the 100 already there.
  pane.Keys("b C-y 250 Enter");
  ASSERT_TRUE(pane.WaitFor("Security : 250")) << pane.Text();
  pane.Keys("Escape");
  ASSERT_TRUE(pane.WaitFor("Save Changes?")) << pane.Text();
  pane.Keys("y");
  const std::string saved = WaitForFileText(
      File("EXITINFO.BBS"), [](const std::string& bytes) { return SavedSecurityLevel(bytes) == 250; });
  EXPECT_EQ(SavedSecurityLevel(saved), 250);
  ASSERT_TRUE(pane.WaitUntilGone("Online RemoteAccess User Profile Editor")) << pane.Text();

  // The editor's window has to be gone by now, or this ESC would go to the editor and not to the
  // chat.
  pane.Keys("Escape");
  EXPECT_EQ(pane.WaitForExit(kWaitMs), 0) << pane.Text();
}

}  // namespace
}  // namespace vel::door::testing
