// The SysOp's page notification and what the consoles are told during a page.

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>

#include "door/PagingScenario.h"
#include "door/console/PageNotification.h"
#include "platform/ConsoleService.h"
#include "tests/support/TerminalControls.h"

namespace vel::door::testing {
namespace {

// Quotes only keep blanks together; they neither reach the result nor end a word, so a"b c"d is
// the single word "ab cd". A pair of quotes with nothing inside still counts as a word, an empty
// one, while an empty line yields no words at all.
TEST(PageNotificationCommand, WordsSplitAtBlanksWithQuotedPartsKept) {
  struct Case {
    std::string line;
    std::vector<std::string> words;
  };
  const Case cases[] = {
      {"notify-send", {"notify-send"}},
      {"  /usr/bin/pager  --urgent\t-x ", {"/usr/bin/pager", "--urgent", "-x"}},
      {"\"/opt/my tools/page me\" now", {"/opt/my tools/page me", "now"}},
      {"a\"b c\"d", {"ab cd"}},
      {"\"\"", {""}},
      {"", {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.line);
    EXPECT_EQ(SplitNotificationCommand(c.line), c.words);
  }
}

TEST(PageNotification, RunsWithNodeCallerAndReasonAsTheirOwnArguments) {
  PagingScenario p;
  p.host().env().Set("VELMORA_PAGE_NOTIFY", "/usr/local/bin/page-hook --sms");
  // The reason is full of characters a shell would act on: quotes, a semicolon, $(...), backticks
  // and &. It has to come out unchanged as one element of the argument list, because the caller
  // chooses this text freely.
  const std::string reason = "it's \"urgent\"; $(rm -rf ~) `id` & more";
  p.CallerTypes(reason + "\r");
  // The pause lets the page get going before the SysOp answers with C; key 27, Escape, then ends
  // the chat so that Run returns.
  p.host().Pause(5000);
  p.host().keyboard().Type("C").Key(27);
  EXPECT_EQ(p.Run(), 0);

  // One page starts the command once. Its two configured words come first, followed by node 1, the
  // caller's name and the reason, five arguments in all.
  ASSERT_EQ(p.host().launcher().launched().size(), 1u);
  EXPECT_EQ(p.host().launcher().launched()[0],
            (std::vector<std::string>{"/usr/local/bin/page-hook", "--sms", "1", "John Smith", reason}));
  // Consoles hear of the caller, of the page while it runs, and of its end.
  using Status = platform::testing::RecordingConsoles::Status;
  ASSERT_TRUE(p.host().consoles().path().has_value());
  EXPECT_EQ(*p.host().consoles().path(), "run/node1.sock");
  EXPECT_EQ(
      p.host().consoles().statuses(),
      (std::vector<Status>{{1, "John Smith", false}, {1, "John Smith", true}, {1, "John Smith", false}}));
}

// The consoles that watch every node hear of the page with its reason and
// each second of its countdown, of the chat that answers it, and of the door
// again as the call ends.
TEST(SysopConsole, WatchersHearThePageEverySecondThenTheChat) {
  PagingScenario p;
  const int seconds = p.config().pageDuration;
  p.CallerTypes("Need help\r");
  p.host().Pause(3500);
  p.host().keyboard().Type("C").Key(27);
  EXPECT_EQ(p.Run(), 0);

  using platform::DoorActivity;
  const auto& seen = p.host().consoles().activities();
  ASSERT_GE(seen.size(), 5u);
  EXPECT_EQ(seen.front(), (platform::DoorStatus{DoorActivity::kPaging, seconds, "Need help"}));
  std::size_t at = 1;
  for (int left = seconds - 1; at < seen.size() && seen[at].activity == DoorActivity::kPaging; ++at, --left) {
    SCOPED_TRACE(at);
    EXPECT_EQ(seen[at].seconds_left, left);
  }
  EXPECT_GE(at, 3u) << "a countdown of a few seconds";
  std::vector<DoorActivity> after;
  for (; at < seen.size(); ++at) after.push_back(seen[at].activity);
  EXPECT_EQ(after, (std::vector<DoorActivity>{DoorActivity::kInDoor, DoorActivity::kChatting,
                                              DoorActivity::kInDoor}));
}

// A door that finds its node's socket held (the last call's door still
// ending, or two BBS lines set to one node) or cannot make it says so in its
// log, so the SysOp can find out why no console shows the call.
TEST(SysopConsole, TheLogSaysWhyTheNodeHasNoConsole) {
  using Outcome = platform::ConsoleOpening::Outcome;
  struct Case {
    const char* name;
    Outcome outcome;
    std::string problem;
    std::string line;
  };
  const Case cases[] = {
      {"held by a running door", Outcome::kHeld, "",
       "No SysOp console for this node yet: /srv/consoles/node1.sock is held by another running door on this "
       "node; this door takes it once that one lets it go"},
      {"refused", Outcome::kUnavailable, "/srv/consoles may be written by other users (mode 0777)",
       "No SysOp console for this node: /srv/consoles may be written by other users (mode 0777)"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagingScenario p;
    p.host().env().Set("VELMORA_CONSOLE_DIR", "/srv/consoles");
    p.host().consoles().RefuseListen(c.outcome, c.problem);
    p.CallerTypes("Chat please\r");
    p.host().Pause(5000);
    p.host().keyboard().Type("C").Key(27);
    EXPECT_EQ(p.Run(), 0);
    const auto log = p.Log();
    EXPECT_NE(std::find_if(log.begin(), log.end(),
                           [&](const std::string& l) { return l.find(c.line) != std::string::npos; }),
              log.end());
  }
}

TEST(PageNotification, TheReasonReachesTheCommandAsUtf8) {
  PagingScenario p;
  p.host().env().Set("VELMORA_PAGE_NOTIFY", "page-hook");
  // The caller's terminal speaks code page 437, as the door does.
  p.CallerTypes(
      "Gr\x81\xE1"
      "e aus K\x94ln\r");
  p.Run();
  ASSERT_EQ(p.host().launcher().launched().size(), 1u);
  EXPECT_EQ(p.host().launcher().launched()[0].back(), "Grüße aus Köln");
}

// A name chosen at sign-up to act on the SysOp's terminal (set its title,
// write its clipboard, make it type an answer into his shell) and a reason
// with a bell in it: the hook gets them as the glyphs the PC showed, and the
// log, a code page 437 text, keeps the printable bytes and shows each
// control code as "?".
TEST(PageNotification, ANameWithEscapeSequencesReachesTheHookAndTheLogDisarmed) {
  PagingScenario p;
  p.s.WriteDorinfo("", "EVE", "\x1B]0;x\x07\x1B]52;c;dg==\x07\x1B[6n\x9B");
  p.host().env().Set("VELMORA_PAGE_NOTIFY", "page-hook");
  p.CallerTypes("Ring\x07 ring\r");
  p.host().Pause(5000);
  p.host().keyboard().Type("C").Key(27);
  EXPECT_EQ(p.Run(), 0);

  ASSERT_EQ(p.host().launcher().launched().size(), 1u);
  const auto& argv = p.host().launcher().launched()[0];
  ASSERT_EQ(argv.size(), 4u);
  EXPECT_EQ(argv[2], "Eve \u2190]0;x\u2022\u2190]52;c;dg==\u2022\u2190[6n\u00A2");
  EXPECT_EQ(argv[3], "Ring\u2022 ring");
  for (const auto& arg : argv) {
    SCOPED_TRACE(arg);
    EXPECT_EQ(platform::testing::FirstTerminalControl(arg), std::nullopt);
  }

  const std::string name = "Eve ?]0;x??]52;c;dg==??[6n\x9B";
  const auto log = p.EventLog();
  for (const std::string& line :
       {"> stamp Vel\xFE " + name + " entered this reason for chat:", std::string(": Ring? ring"),
        "> stamp Vel\xFE " + name + " paged the SysOp", "> stamp VEL- " + name + " exited Velmora"}) {
    SCOPED_TRACE(line);
    EXPECT_EQ(std::count(log.begin(), log.end(), line), 1);
  }
  for (const auto& line : log) {
    SCOPED_TRACE(line);
    EXPECT_EQ(std::count_if(line.begin(), line.end(),
                            [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; }),
              0);
  }
}

TEST(PageNotification, ACommandFromTheFileBesideTheConfigurationThatCannotStartLeavesThePageAlone) {
  // A run without any command gives the exit code, log and speaker use that the failing command
  // must not change.
  PagingScenario plain;
  plain.CallerTypes("Help me please\r");
  const int plain_code = plain.Run();
  const auto plain_log = plain.EventLog();

  PagingScenario p;
  // The byte order mark, the carriage return and the second line must all be dropped: the launcher
  // is told that exactly "no-such-hook" is missing, and the log has to name the same word.
  p.host().WriteTextFile("PageNotify.Cmd", "\xEF\xBB\xBFno-such-hook\r\nsecond line ignored\r\n");
  p.host().launcher().SetMissing("no-such-hook");
  p.CallerTypes("Help me please\r");
  EXPECT_EQ(p.Run(), plain_code);
  EXPECT_TRUE(p.host().launcher().launched().empty());
  auto log = p.EventLog();
  const std::string failed = "> stamp Vel\xFE Page notification could not be started: no-such-hook";
  // The failure is logged exactly once. With that one entry taken out, the rest of the log must
  // equal the plain run's line for line.
  ASSERT_EQ(std::count(log.begin(), log.end(), failed), 1);
  log.erase(std::find(log.begin(), log.end(), failed));
  EXPECT_EQ(log, plain_log);
  EXPECT_EQ(p.host().speaker().events().empty(), plain.host().speaker().events().empty());
}

// Velmora.ini's command stands before PageNotify.Cmd, the variable before both.
TEST(PageNotification, TheSettingsFileNamesTheCommandBetweenTheVariableAndPageNotifyCmd) {
  struct Case {
    const char* name;
    std::optional<std::string> variable;
    std::optional<std::string> settings;
    std::string program;
  };
  const Case cases[] = {
      {"the settings file's command", std::nullopt, "page_notify_command = \"/opt/page tools/hook\" --sms\n",
       "/opt/page tools/hook"},
      {"the variable wins", "env-hook", "page_notify_command = ini-hook\n", "env-hook"},
      {"without the key, PageNotify.Cmd", std::nullopt, "# nothing here\nidle_minutes = 5\n", "cmd-hook"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagingScenario p;
    if (c.variable) p.host().env().Set("VELMORA_PAGE_NOTIFY", *c.variable);
    if (c.settings) p.host().WriteTextFile("Velmora.ini", *c.settings);
    p.host().WriteTextFile("PageNotify.Cmd", "cmd-hook\n");
    p.CallerTypes("Help me please\r");
    p.Run();
    ASSERT_EQ(p.host().launcher().launched().size(), 1u);
    EXPECT_EQ(p.host().launcher().launched()[0].front(), c.program);
  }
}

TEST(SysopConsole, TheSettingsFileNamesTheConsoleDirectoryAfterTheVariable) {
  struct Case {
    const char* name;
    std::optional<std::string> variable;
    std::string socket;
  };
  const Case cases[] = {{"the settings file's directory", std::nullopt, "/srv/consoles/node1.sock"},
                        {"the variable wins", "/srv/other", "/srv/other/node1.sock"}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    PagingScenario p;
    if (c.variable) p.host().env().Set("VELMORA_CONSOLE_DIR", *c.variable);
    p.host().WriteTextFile("Velmora.ini", "console_directory = /srv/consoles\n");
    p.CallerTypes("Chat please\r");
    p.Run();
    ASSERT_TRUE(p.host().consoles().path().has_value());
    EXPECT_EQ(*p.host().consoles().path(), c.socket);
  }
}

// The SysOp learns from the log, once, which lines of the file the door
// ignores; a line's control bytes cannot forge a log line of their own.
TEST(SettingsFile, TheLogNamesIgnoredLinesAndUnknownKeysOnce) {
  PagingScenario p;
  p.host().WriteTextFile("Velmora.ini",
                         "\xEF\xBB\xBF# host settings\n"
                         "idle_minutes = 5\n"
                         "page notify\x1B[2J\rforged line\n"
                         "transcripts = sometimes\n"
                         "colour_scheme = dark\n");
  p.CallerTypes("Help me please\r");
  p.Run();
  const auto log = p.EventLog();
  std::vector<std::string> settings_lines;
  for (const auto& line : log) {
    if (line.find("Velmora.ini") != std::string::npos) settings_lines.push_back(line);
  }
  EXPECT_EQ(
      settings_lines,
      (std::vector<std::string>{
          "> stamp Vel\xFE Velmora.ini line 3 ignored (not a \"key = value\" line): page notify?[2J?forged "
          "line",
          "> stamp Vel\xFE Velmora.ini line 4 ignored (transcripts takes on or off): transcripts = sometimes",
          "> stamp Vel\xFE Velmora.ini has keys this door does not know, ignored: colour_scheme (line 5)"}));
}

TEST(PageNotification, NothingRunsWithoutACommand) {
  PagingScenario p;
  p.CallerTypes("Help me please\r");
  p.Run();
  EXPECT_TRUE(p.host().launcher().launched().empty());
}

}  // namespace
}  // namespace vel::door::testing
