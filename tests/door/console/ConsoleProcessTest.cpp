// The SysOp's console as a SysOp meets it on a BBS that runs its doors as a
// service: velmora-door-host with no terminal at all hands a TCP caller to
// the door, the page notification runs, `velmora-console` in a tmux pane
// shows the page, answers it with C and chats, detaches and attaches again.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/terminal/Cp437.h"
#include "tests/support/CallerTerminal.h"
#include "tests/support/ConsolePrograms.h"
#include "tests/support/DoorDirectory.h"
#include "tests/support/HeadlessProgram.h"
#include "tests/support/ProgramRun.h"
#include "tests/support/RequireTool.h"
#include "tests/support/ShellOutput.h"
#include "tests/support/TcpCaller.h"
#include "tests/support/TerminalControls.h"
#include "tests/support/TmuxPane.h"
#include "tests/support/WaitUntil.h"

namespace vel::door::testing {
namespace {

using platform::testing::ShellOutput;

constexpr int kWaitMs = 20'000;
const std::string kReasonField(79, '\xFA');

// A caller's row as the UTF-8 text tmux shows, trailing blanks cut.
std::string Utf8Row(const std::string& cp437) {
  std::string out;
  for (const char c : cp437) {
    platform::terminal::AppendUtf8(out, platform::terminal::Cp437Glyph(static_cast<std::uint8_t>(c)));
  }
  while (!out.empty() && out.back() == ' ') out.pop_back();
  return out;
}

std::vector<std::string> PaneRows(const std::string& pane) {
  std::vector<std::string> rows;
  std::size_t from = 0;
  while (rows.size() < 25 && from <= pane.size()) {
    const std::size_t end = pane.find('\n', from);
    std::string row = pane.substr(from, end == std::string::npos ? std::string::npos : end - from);
    while (!row.empty() && row.back() == ' ') row.pop_back();
    rows.push_back(row);
    if (end == std::string::npos) break;
    from = end + 1;
  }
  rows.resize(25);
  return rows;
}

// The console has handed its terminal to the shell: its own notice stands on
// the terminal's first row. The door's screen shows the notice a moment
// earlier, lower down, and keys typed at that screen were meant for the chat.
bool ShellHasTheTerminal(const platform::testing::TmuxPane& console) {
  return platform::testing::WaitUntil([&] { return console.Text().starts_with("Type EXIT"); });
}

class ConsoleProcess : public ::testing::Test {
 protected:
  void SetUp() override {
    programs_ = FindConsolePrograms();
    if (!programs_.found()) GTEST_SKIP() << kNoBuildDirectory;
    VELMORA_REQUIRE_TOOL("tmux");
    WriteNotifyScript(dir_);
    env_ = "VELMORA_CONSOLE_DIR='" + dir_.path() + "/run' VELMORA_SOUND=none ";
    pane_options_.env = {{"VELMORA_CONSOLE_DIR", dir_.path() + "/run"}, {"VELMORA_SOUND", "none"}};
  }

  // The page notification's command there: it writes its arguments to notify.args.
  static void WriteNotifyScript(const DoorDirectory& dir) {
    dir.Write("notify.sh", "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"" + dir.path() +
                               "/notify.args\"\n");
    chmod((dir.path() + "/notify.sh").c_str(), 0755);
  }
  // The door behind the host, with no terminal: a new session, every
  // standard descriptor on /dev/null; in `dir`, with the consoles' directory
  // of this test's.
  void StartHeadlessDoorIn(const DoorDirectory& dir,
                           std::unique_ptr<platform::testing::HeadlessProgram>& host, int port,
                           const std::vector<std::string>& host_options) {
    std::vector<std::string> args{"--once", "--port", std::to_string(port)};
    args.insert(args.end(), host_options.begin(), host_options.end());
    args.insert(args.end(), {"--", programs_.door});
    host = std::make_unique<platform::testing::HeadlessProgram>(platform::testing::HeadlessLaunch{
        .program = programs_.host,
        .args = args,
        .dir = dir.path(),
        .env = {{"VELMORA_CONSOLE_DIR", dir_.path() + "/run"},
                {"VELMORA_SOUND", "none"},
                {"VELMORA_PAGE_NOTIFY", "\"" + dir.path() + "/notify.sh\""}}});
    ASSERT_TRUE(host->started());
  }
  void StartHeadlessDoor(int port, const std::vector<std::string>& host_options = {}) {
    StartHeadlessDoorIn(dir_, host_, port, host_options);
  }
  std::string ConsoleCommand(const std::string& args) const { return env_ + programs_.console + " " + args; }
  // A caller on a headless door pages ("Chat please"); a console attaches
  // and answers with C.
  void ChatAnsweredAtAConsole(platform::testing::TcpCaller& caller,
                              std::unique_ptr<platform::testing::TmuxPane>& console) {
    const int port = platform::testing::FreeLoopbackPort();
    ASSERT_NO_FATAL_FAILURE(StartHeadlessDoor(port));
    ASSERT_TRUE(caller.Connect(port));
    ASSERT_TRUE(caller.ReadUntil(kReasonField)) << caller.received();
    caller.Send("Chat please\r");
    ASSERT_TRUE(caller.ReadUntil("To Abort Page")) << caller.received();
    console = std::make_unique<platform::testing::TmuxPane>(programs_.console + " 1", pane_options_);
    ASSERT_TRUE(console->WaitFor("(C/1/2/3) = Chat")) << console->Text();
    console->Type("C");
    ASSERT_TRUE(console->WaitUntilGone("(C/1/2/3) = Chat")) << console->Text();
  }
  // A caller the door host names pages with the reason "Hallo", on the node
  // whose directory is `dir`.
  void PagedByCallerNamed(platform::testing::TcpCaller& caller, const std::string& name,
                          const DoorDirectory& dir, std::unique_ptr<platform::testing::HeadlessProgram>& host,
                          int node) {
    const int port = platform::testing::FreeLoopbackPort();
    ASSERT_NO_FATAL_FAILURE(
        StartHeadlessDoorIn(dir, host, port, {"--name", name, "--node", std::to_string(node)}));
    ASSERT_TRUE(caller.Connect(port));
    ASSERT_TRUE(caller.ReadUntil(kReasonField)) << caller.received();
    caller.Send("Hallo\r");
    ASSERT_TRUE(caller.ReadUntil("To Abort Page")) << caller.received();
  }
  // The host's exit code (the door's), once it has ended.
  std::optional<int> HostExit() { return host_ ? host_->WaitForExit(kWaitMs) : std::nullopt; }

  ConsolePrograms programs_;
  std::string env_;
  platform::testing::PaneOptions pane_options_;
  DoorDirectory dir_{PagingConfig(40), "TONE 440 20\r\nWAIT 20\r\n"};
  // Ended before its directory goes.
  std::unique_ptr<platform::testing::HeadlessProgram> host_;
};

TEST_F(ConsoleProcess, AHeadlessDoorsPageIsSeenAndAnsweredFromAnAttachedConsole) {
  const int port = platform::testing::FreeLoopbackPort();
  ASSERT_NO_FATAL_FAILURE(StartHeadlessDoor(port));
  platform::testing::TcpCaller caller(kWaitMs);
  ASSERT_TRUE(caller.Connect(port));
  ASSERT_TRUE(caller.ReadUntil(kReasonField)) << caller.received();
  const std::string reason = "Help; \"now\" $(id)";
  caller.Send(reason + "\r");
  ASSERT_TRUE(caller.ReadUntil("To Abort Page")) << caller.received();

  const std::string listing = ShellOutput(ConsoleCommand("--list"));
  EXPECT_NE(listing.find("Node 1: Test Caller, paging the SysOp"), std::string::npos) << listing;
  EXPECT_EQ(dir_.Read("notify.args"), "1\nTest Caller\n" + reason + "\n");

  {
    platform::testing::TmuxPane console(programs_.console + " 1", pane_options_);
    ASSERT_TRUE(console.WaitFor("(C/1/2/3) = Chat")) << console.Text();
    EXPECT_NE(console.Text().find(reason), std::string::npos);
    EXPECT_NE(console.Text().find("Test Caller"), std::string::npos) << "the status bar";
    console.Keys("C-] d");
    EXPECT_EQ(console.WaitForExit(), 0) << console.Text();
    EXPECT_NE(console.Text().find("Detached from node 1; the door goes on"), std::string::npos);
  }

  // The page went on without a console; a new one gets the whole screen and answers.
  platform::testing::TmuxPane again(programs_.console + " 1", pane_options_);
  ASSERT_TRUE(again.WaitFor("(C/1/2/3) = Chat")) << again.Text();
  EXPECT_NE(again.Text().find(reason), std::string::npos);
  again.Type("C");
  ASSERT_TRUE(again.WaitUntilGone("(C/1/2/3) = Chat")) << again.Text();
  again.Keys("Escape");
  EXPECT_EQ(HostExit(), 0);
  EXPECT_EQ(again.WaitForExit(), 0) << again.Text();
  EXPECT_NE(again.Text().find("The door on node 1 has ended"), std::string::npos);
  EXPECT_NE(dir_.Read("VELMORA.LOG").find("SysOp Chatted with user [ANSi]"), std::string::npos);
  struct stat st {};
  EXPECT_NE(stat((dir_.path() + "/run/node1.sock").c_str(), &st), 0) << "the socket goes with the door";
}

// A caller's name as the door host gets it in UTF-8, on two nodes at once:
// with letters beyond ASCII, and one chosen to act on the SysOp's terminal
// (set its title, write its clipboard, make it type an answer into his
// shell) with a code page 437 letter that is a C1 control in Latin-1. The
// drop file holds it in the door's code page; the listing and the
// notification show the glyphs the PC drew, as typed, and nothing a terminal
// acts on.
TEST_F(ConsoleProcess, ACallersNameComesBackAsTypedAndReachesNoTerminalRaw) {
  struct Case {
    const char* what;
    std::string name;
    std::string in_drop_file;
    std::string shown;
    std::string logged;  // the log's page line
  };
  const Case cases[] = {
      {"letters beyond ASCII", "J\u00FCrgen Gro\u00DF", "J\x81rgen Gro\xE1", "J\u00FCrgen Gro\u00DF",
       " Vel\xFE J\x81rgen Gro\xE1 paged the SysOp\r\n"},
      {"escape sequences", "Eve \x1B]0;x\x07\x1B]52;c;dg==\x07\x1B[6n\u00A2",
       "Eve \x1B]0;x\x07\x1B]52;c;dg==\x07\x1B[6n\x9B",
       "Eve \u2190]0;x\u2022\u2190]52;c;dg==\u2022\u2190[6n\u00A2",
       " Vel\xFE Eve ?]0;x??]52;c;dg==??[6n\x9B paged the SysOp\r\n"},
  };
  // Node 1 in the fixture's directory, node 2 in one of its own.
  DoorDirectory second{PagingConfig(40), "TONE 440 20\r\nWAIT 20\r\n"};
  WriteNotifyScript(second);
  std::unique_ptr<platform::testing::HeadlessProgram> second_host;
  const DoorDirectory* dirs[] = {&dir_, &second};
  std::unique_ptr<platform::testing::HeadlessProgram>* hosts[] = {&host_, &second_host};
  platform::testing::TcpCaller callers[] = {platform::testing::TcpCaller(kWaitMs),
                                            platform::testing::TcpCaller(kWaitMs)};
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].what);
    ASSERT_NO_FATAL_FAILURE(PagedByCallerNamed(callers[i], cases[i].name, *dirs[i], *hosts[i], i + 1));
  }
  const std::string listing = ShellOutput(ConsoleCommand("--list"));
  EXPECT_EQ(platform::testing::FirstTerminalControl(listing), std::nullopt) << listing;
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].what);
    const std::string node = std::to_string(i + 1);
    EXPECT_NE(dirs[i]->Read("door32.sys").find(cases[i].in_drop_file + "\r\n"), std::string::npos);
    EXPECT_NE(listing.find("Node " + node + ": " + cases[i].shown + ", paging the SysOp\n"),
              std::string::npos)
        << listing;
    const std::string arguments = dirs[i]->Read("notify.args");
    EXPECT_EQ(arguments, node + "\n" + cases[i].shown + "\nHallo\n");
    EXPECT_EQ(platform::testing::FirstTerminalControl(arguments), std::nullopt) << arguments;
    callers[i].Hang();
  }
  for (int i = 0; i < 2; ++i) {
    SCOPED_TRACE(cases[i].what);
    EXPECT_EQ((*hosts[i])->WaitForExit(kWaitMs), 7);
    EXPECT_NE(dirs[i]->Read("VELMORA.LOG").find(cases[i].logged), std::string::npos);
  }
}

// The socket's directory comes from the SysOp's settings; a control byte in
// it is shown as \xHH, so he sees which byte it is and his terminal is not
// acted on.
TEST(ConsoleMessages, APathWithControlBytesIsShownEscaped) {
  const std::string console = platform::testing::BuiltProgram("console/velmora-console");
  if (console.empty()) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
  const std::string dir = "/nonexistent/run\x1B]0;x\x07\x1B[6n\x9B";
  for (const std::string arg : {"--list", "3"}) {
    SCOPED_TRACE(arg);
    const auto run =
        platform::testing::RunProgram({console, {arg}, "", {{"VELMORA_CONSOLE_DIR", dir}}}, kWaitMs);
    ASSERT_TRUE(run.ended);
    const std::string text = run.output + run.errors;
    EXPECT_NE(text.find("/nonexistent/run\\x1B]0;x\\x07\\x1B[6n\\x9B"), std::string::npos) << text;
    EXPECT_EQ(platform::testing::FirstTerminalControl(text), std::nullopt) << text;
  }
}

TEST_F(ConsoleProcess, AChatLooksTheSameOnTheConsoleAsAtTheCaller) {
  platform::testing::TcpCaller caller(kWaitMs);
  std::unique_ptr<platform::testing::TmuxPane> pane;
  ASSERT_NO_FATAL_FAILURE(ChatAnsweredAtAConsole(caller, pane));
  auto& console = *pane;
  ASSERT_TRUE(ReadUntilOnScreen(caller, "[Test Caller]")) << caller.ReceivedText();
  console.Type("Hello caller");
  ASSERT_TRUE(console.WaitFor("Hello caller")) << console.Text();
  // The class colours come between the letters, so the text is looked for on
  // the caller's screen, not in the bytes.
  ASSERT_TRUE(ReadUntilOnScreen(caller, "Hello caller")) << caller.ReceivedText();
  caller.Send("Hi SysOp");
  ASSERT_TRUE(console.WaitFor("Hi SysOp")) << console.Text();
  ASSERT_TRUE(ReadUntilOnScreen(caller, "Hi SysOp")) << caller.ReceivedText();

  // Row 25 is the SysOp's status bar, on his screen only. Both screens may
  // still be drawing the last key's cursor and colours: they are compared
  // once they agree, or as they are when the wait is over.
  const auto same_rows = [&] {
    CallerTerminal terminal;
    terminal.Receive(caller.ReceivedText());
    const auto rows = PaneRows(console.Text());
    for (int y = 1; y <= 24; ++y) {
      if (rows[static_cast<std::size_t>(y - 1)] != Utf8Row(terminal.RowText(y))) return false;
    }
    return true;
  };
  platform::testing::WaitUntil([&] {
    caller.ReadFor(20);
    return same_rows();
  });
  CallerTerminal terminal;
  terminal.Receive(caller.ReceivedText());
  const auto rows = PaneRows(console.Text());
  for (int y = 1; y <= 24; ++y) {
    SCOPED_TRACE(y);
    EXPECT_EQ(rows[static_cast<std::size_t>(y - 1)], Utf8Row(terminal.RowText(y)));
  }
  console.Keys("Escape");
  EXPECT_EQ(HostExit(), 0);
  EXPECT_EQ(console.WaitForExit(), 0) << console.Text();
}

// ALT-J on a door without a terminal: the SysOp's shell runs on the console
// he types at, on a terminal of its own, and the chat comes back after EXIT.
TEST_F(ConsoleProcess, AltJGivesTheConsoleAShellAndTheChatComesBack) {
  platform::testing::TcpCaller caller(kWaitMs);
  std::unique_ptr<platform::testing::TmuxPane> pane;
  ASSERT_NO_FATAL_FAILURE(ChatAnsweredAtAConsole(caller, pane));
  auto& console = *pane;
  console.Type("Before the shell");
  ASSERT_TRUE(console.WaitFor("Before the shell")) << console.Text();
  ASSERT_TRUE(ReadUntilOnScreen(caller, "Before the shell")) << caller.ReceivedText();
  const std::size_t caller_had = caller.received().size();

  console.Keys("M-j");
  ASSERT_TRUE(ShellHasTheTerminal(console)) << console.Text();
  console.Type("tty; echo \"answer $((6*7)) $(stty size)\"");
  console.Keys("Enter");
  ASSERT_TRUE(console.WaitFor("answer 42 ")) << console.Text();
  EXPECT_NE(console.Text().find("/dev/pts/"), std::string::npos) << console.Text();
  // The caller typing meanwhile is seen once the SysOp is back.
  caller.Send("Are you there?");
  console.Type("exit");
  console.Keys("Enter");
  ASSERT_TRUE(console.WaitFor("Before the shell")) << console.Text();
  ASSERT_TRUE(console.WaitFor("Are you there?")) << console.Text();
  // Whatever of the shell reached the caller came before what the SysOp types next.
  console.Type("After the shell");
  ASSERT_TRUE(ReadUntilOnScreen(caller, "After the shell")) << caller.ReceivedText();
  const std::string after = caller.received().substr(caller_had);
  EXPECT_EQ(after.find("answer"), std::string::npos) << "the shell is the SysOp's alone";
  EXPECT_EQ(after.find("/dev/pts"), std::string::npos);

  console.Keys("Escape");
  EXPECT_EQ(HostExit(), 0);
  EXPECT_EQ(console.WaitForExit(), 0) << console.Text();
}

// While the caller writes in an external message editor the door waits for
// the editor to end; a console that attaches meanwhile is still answered and
// shown the door's screen, and sees the door end after the editor.
TEST_F(ConsoleProcess, AConsoleAttachesWhileTheCallerIsInAnExternalEditor) {
  ConfigRecord config = PagingConfig(1);
  config.leaveMessageString = "Leave a message? (Y/n)";
  config.boardNumber = 1;
  config.externalEditor = "./editor.sh";
  DoorDirectory node{config, "TONE 440 20\r\nWAIT 20\r\n"};
  config.msgBasePath = node.path() + "/msg";
  node.WriteConfig(config);
  ASSERT_EQ(mkdir(config.msgBasePath.str().c_str(), 0700), 0);
  // The editor waits for the caller's one line, as a person takes his time.
  node.Write("editor.sh",
             "#!/bin/sh\n"
             "printf 'Script editor ready\\r\\n'\n"
             "IFS= read -r line\n"
             "printf '%s\\r\\n' \"$line\" > MSGTMP\n");
  chmod((node.path() + "/editor.sh").c_str(), 0755);
  std::unique_ptr<platform::testing::HeadlessProgram> host;
  const int port = platform::testing::FreeLoopbackPort();
  ASSERT_NO_FATAL_FAILURE(StartHeadlessDoorIn(node, host, port, {}));
  platform::testing::TcpCaller caller(kWaitMs);
  ASSERT_TRUE(caller.Connect(port));
  ASSERT_TRUE(caller.ReadUntil(kReasonField)) << caller.ReceivedText();
  caller.Send("Anyone there\r");
  ASSERT_TRUE(ReadUntilOnScreen(caller, "Leave a message? (Y/n)")) << caller.ReceivedText();
  caller.Send("Y");
  ASSERT_TRUE(ReadUntilOnScreen(caller, "Script editor ready")) << caller.ReceivedText();

  platform::testing::TmuxPane console(programs_.console + " 1", pane_options_);
  ASSERT_TRUE(console.WaitFor("Test Caller")) << console.Text();
  EXPECT_NE(console.Text().find("Swapping Out For External Message Editor"), std::string::npos)
      << console.Text();
  caller.Send("Back soon\r\n");
  EXPECT_TRUE(console.WaitFor("The door on node 1 has ended")) << console.Text();
  EXPECT_EQ(console.WaitForExit(), 0) << console.Text();
  EXPECT_EQ(host->WaitForExit(kWaitMs), 6) << "the message was left";
}

// The second bindings work at the console as on the door's own terminal:
// Ctrl-F opens the help window, Ctrl-A then J gives the shell.
TEST_F(ConsoleProcess, TheSysopsSecondBindingsWorkAtTheConsole) {
  platform::testing::TcpCaller caller(kWaitMs);
  std::unique_ptr<platform::testing::TmuxPane> pane;
  ASSERT_NO_FATAL_FAILURE(ChatAnsweredAtAConsole(caller, pane));
  auto& console = *pane;

  console.Keys("C-f");
  ASSERT_TRUE(console.WaitFor("SysOp Only Keys Available:")) << console.Text();
  console.Keys("Escape");
  ASSERT_TRUE(console.WaitUntilGone("SysOp Only Keys Available:")) << console.Text();

  console.Keys("C-a");
  console.Type("j");
  ASSERT_TRUE(ShellHasTheTerminal(console)) << console.Text();
  console.Type("exit");
  console.Keys("Enter");
  ASSERT_TRUE(console.WaitUntilGone("Type EXIT")) << console.Text();

  console.Keys("Escape");
  EXPECT_EQ(HostExit(), 0);
  EXPECT_EQ(console.WaitForExit(), 0) << console.Text();
}

}  // namespace
}  // namespace vel::door::testing
