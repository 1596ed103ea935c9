// VelConf as a new SysOp tries it: the built program on a terminal (a
// detached tmux pane; every wait is bounded, so a broken program fails the
// test instead of hanging it), in an empty directory; the files it saves are
// compared byte for byte with records laid out here from their offsets, and
// the door started there afterwards runs with them.

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "platform/testing/TempDirectory.h"
#include "tests/support/FileContents.h"
#include "tests/support/RequireTool.h"
#include "tests/support/ShellOutput.h"
#include "tests/support/TmuxPane.h"
#include "tests/support/WaitUntil.h"

namespace {

using vel::platform::testing::PaneOptions;
using vel::platform::testing::ReadFileBytes;
using vel::platform::testing::ShellOutput;
using vel::platform::testing::TmuxPane;
using Bytes = std::vector<std::uint8_t>;

// A record built field by field at its offsets.
class Layout {
 public:
  // The record never grows and no method checks its offset, so each field has to lie within the
  // size given here.
  explicit Layout(std::size_t size) : bytes_(size, 0) {}
  // The bytes after the text, up to the field's end, are 0 as the writer leaves them.
  Layout& Text(std::size_t offset, std::string_view text, std::size_t capacity = 0) {
    // Clears the length byte and capacity bytes after it. On a fresh record the default of 0 is
    // enough, but a shorter text over a longer one needs the field's real capacity: "Hello @F!"
    // (9) over "Hey @F, What's up?" (18) would otherwise leave the old tail behind.
    std::fill(bytes_.begin() + static_cast<long>(offset),
              bytes_.begin() + static_cast<long>(offset + capacity + 1), 0);
    bytes_[offset] = static_cast<std::uint8_t>(text.size());
    std::memcpy(&bytes_[offset + 1], text.data(), text.size());
    return *this;
  }
  Layout& Raw(std::size_t offset, std::string_view text) {
    std::memcpy(&bytes_[offset], text.data(), text.size());
    return *this;
  }
  Layout& Byte(std::size_t offset, std::uint8_t value) {
    bytes_[offset] = value;
    return *this;
  }
  Layout& Word(std::size_t offset, std::uint16_t value) {
    // Low byte first, written out by hand so that the layout doesn't depend on the byte order of
    // the machine: 78 becomes 78, 0.
    bytes_[offset] = static_cast<std::uint8_t>(value & 0xFF);
    bytes_[offset + 1] = static_cast<std::uint8_t>(value >> 8);
    return *this;
  }
  // Fills offsets 0 to 80, the text padded with spaces to 80 bytes and the byte 26 after it, so a
  // record's own fields start at 81. It overwrites that range and therefore comes before them.
  Layout& Header(std::string_view text) {
    std::fill(bytes_.begin(), bytes_.begin() + 80, ' ');
    return Raw(0, text).Byte(80, 26);
  }
  const Bytes& bytes() const { return bytes_; }

 private:
  Bytes bytes_;
};

// A new Velmora.Cfg with every default.
Layout DefaultConfiguration() {
  // Written from plain offsets and not with the program's own record writer, so a mistake in that
  // writer can't hide by appearing on both sides of the comparison.
  Layout c(2625);
  c.Header("Velmora v3.80 \355 Configuration File").Raw(81, "[]");
  c.Word(83, 30).Word(85, 0).Word(87, 5).Word(89, 3).Word(91, 2).Word(93, 13).Word(95, 74).Word(97, 13);
  c.Word(99, 0).Byte(101, 1).Raw(102, "\325\270\324\276\315\263").Byte(108, 0);
  const std::uint16_t colours[] = {9, 11, 7, 15, 1, 9, 11, 7, 15, 1, 1, 11, 11, 9, 9, 1, 1, 0};
  // Eighteen words from 109 end at 144, right before the text at 145. Colour k is at 109 + 2 * k.
  for (std::size_t k = 0; k < 18; ++k) c.Word(109 + 2 * k, colours[k]);
  c.Text(145, "Noname BBS");
  // A day has 48 half hours, counted from 1 here: slots 25 to 44 are bytes 24 to 43, which is
  // 12:00 to 21:59. Day 0 is Sunday, so Monday starts at 206 + 48.
  for (int day = 0; day < 7; ++day) {
    for (int slot = 25; slot <= 44; ++slot) c.Byte(206 + 48 * day + (slot - 1), 1);
  }
  c.Text(755, "\372\376 Default Origin Line \376\372")
      .Text(826, "Comments To SysOp")
      .Text(887, "VELMORA.LOG");
  c.Text(1009, "System Operator").Text(1070, "PAGE.VEL").Text(1131, "VIP.VEL").Text(1192, "VelDump.Txt");
  c.Text(1497, "Hey @F, What's up?").Text(1598, "Why Would You Like To Chat With The SysOp??");
  c.Text(1699, "Paging The SysOp, Please Be Patient").Text(1800, "Editing User Statistics, Please Wait..");
  c.Text(1901, "SysOp Has Dropped To DOS, One Moment..")
      .Text(2002, "Preparing To View Textfile, One Moment..");
  c.Text(2103, "Viewing SysOp Help Keys, One Moment..")
      .Text(2204, "Would You Like To Leave The SysOp A Message?");
  c.Text(2305, "The SysOp Isn't Available For A Chat Right Now.");
  c.Text(2406, "The SysOp Will Next Be Available From @Y To @Z.");
  c.Text(2507, "The SysOp Will Not Be Available For Chat Until Tomorrow.");
  // disableBleep .. allowCtrlGBeep
  const std::uint8_t flags[] = {0, 0, 1, 1, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 1, 0, 1};
  // Seventeen flags from 2608 end at 2624, the last byte of the record.
  for (std::size_t i = 0; i < 17; ++i) c.Byte(2608 + i, flags[i]);
  return c;
}

// The offsets at which two files differ, for a readable failure.
std::string Differences(const Bytes& actual, const Bytes& expected) {
  std::string out =
      "sizes " + std::to_string(actual.size()) + " and " + std::to_string(expected.size()) + ";";
  for (std::size_t i = 0, shown = 0; i < std::min(actual.size(), expected.size()) && shown < 20; ++i) {
    if (actual[i] == expected[i]) continue;
    out +=
        " @" + std::to_string(i) + ": " + std::to_string(actual[i]) + " not " + std::to_string(expected[i]);
    ++shown;
  }
  return out;
}

#define EXPECT_SAME_FILE(path, expected)                                                                \
  do {                                                                                                  \
    const Bytes actual_bytes = ReadFileBytes(path);                                                     \
    EXPECT_TRUE(actual_bytes == (expected)) << (path) << ": " << Differences(actual_bytes, (expected)); \
  } while (false)

// Both texts have fields of 41 bytes, the length byte included: 81 to 121 and 122 to 162. The
// colour follows at 163, and the last four bytes stay 0.
Bytes MacroRecord(std::string_view keyword, std::string_view replacement, std::uint8_t colour) {
  Layout r(168);
  r.Header("Velmora v3.80 MacroFile").Text(81, keyword).Text(122, replacement).Byte(163, colour);
  return r.bytes();
}

class VelConfUnderTmux : public ::testing::Test {
 protected:
  // GTEST_SKIP returns from SetUp and the test's body is then not run, so build_ is set whenever a
  // body uses it.
  void SetUp() override {
    const char* dir = std::getenv("VELMORA_BUILD_DIR");
    if (dir == nullptr) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
    VELMORA_REQUIRE_TOOL("tmux");
    build_ = dir;
  }
  // The program finds and leaves its files in the current directory, hence the cd; with && it
  // isn't started anywhere else if that fails. Callers append "; echo rc=$?" to get the exit code
  // onto the pane.
  std::string Run(const std::string& program) { return "cd '" + dir_.path() + "' && " + build_ + program; }
  std::string build_;
  // Made anew for each test, as gtest builds a fixture object per test, so no test finds the files
  // of another.
  vel::platform::testing::TempDirectory dir_;
};

// Keys go out only after the screen they are meant for has shown up. ASSERT_TRUE returns from the
// function at the first text that doesn't come, so this fits only functions returning void.
#define STEP(pane, text) \
  ASSERT_TRUE((pane).WaitFor(text)) << "waiting for " << (text) << "\n" << (pane).Text()

TEST_F(VelConfUnderTmux, ANewSysOpConfiguresTheDoorAndTheDoorRunsWithIt) {
  {
    TmuxPane pane(Run("/config_tool/VelConf; echo rc=$?"), PaneOptions{.columns = 80});
    STEP(pane, "Velmora v3.80 Program Installation");
    pane.Keys("Enter");
    STEP(pane, "Program Installation - Page 2");
    STEP(pane, "to configure ..");
    pane.Keys("Enter");
    STEP(pane, "Save & Exit");

    // A string keeps its case, a path is upper-cased, a toggle flips.
    pane.Keys("Right Enter");
    STEP(pane, "Greetings String");
    pane.Keys("C-y");
    pane.Type("Hello @F!");
    pane.Keys("Enter Down Down Down Down Down Down Enter");
    STEP(pane, "Enter the page reason question");
    pane.Keys("C-y");
    pane.Type("Why chat with Jane?");
    pane.Keys("Enter Right Down Down Enter");
    STEP(pane, "Logfile Name");
    pane.Keys("C-y");
    pane.Type("mylog.log");
    pane.Keys("Enter Right Down Down Down Down Down Enter");
    STEP(pane, "Create Macros        YES");

    // Names, a colour, the page hours and a number above its limit.
    pane.Keys("Right Enter C-y");
    pane.Type("Velvet Board");
    pane.Keys("Enter Down Enter C-y");
    pane.Type("Jane Sysop");
    pane.Keys("Enter Right Down Down Down Down Down Down Down Down Down Down Enter");
    STEP(pane, "Use cursor keys to select desired colour");
    pane.Keys("Down Down Down Down Down Down Down Down Down Down Down Down Down Enter");
    pane.Keys("Right Enter");
    STEP(pane, "SysOp Paging Hour Setup");
    // Monday 08:00 to 08:59.
    pane.Keys("Down Tab Tab Tab Tab Tab Tab Tab Tab Space Space");
    STEP(pane, "08");
    pane.Keys("Escape");
    STEP(pane, "Page Reason Length");
    pane.Keys("Down Enter C-y 9 9 Enter");

    // The BBS type with the DOOR32.SYS drop file.
    pane.Keys("Right Down Down Down Down Enter");
    STEP(pane, "Door32.Sys Compatible");
    pane.Keys("Down Down Down Enter");

    // Two macros, sorted; a quiet user.
    pane.Keys("Right Down Down Down Enter");
    STEP(pane, "Page #5");
    pane.Keys("Enter");
    STEP(pane, " User Keyword ");
    pane.Keys("Down Enter");
    pane.Type("brb");
    pane.Keys("Enter");
    pane.Type("Be right back");
    pane.Keys("Enter");
    STEP(pane, "No Status Change");
    pane.Keys("Enter");
    STEP(pane, "LightMagenta");
    pane.Keys("Enter");
    STEP(pane, "BRB");
    pane.Keys("Down Down Enter");
    pane.Type("afk");
    pane.Keys("Enter");
    pane.Type("Away");
    pane.Keys("Enter");
    STEP(pane, "No Status Change");
    pane.Keys("Enter");
    STEP(pane, "LightMagenta");
    pane.Keys("Down Enter");
    STEP(pane, "AFK");
    pane.Keys("Escape");
    STEP(pane, "Page #1");
    pane.Keys("Escape");
    STEP(pane, "MacroFile Sorter");
    pane.Keys("Down Enter");
    STEP(pane, "Press A Key ..");
    pane.Keys("Enter Down Enter");
    STEP(pane, "\u00b7\u00b7\u00b7\u00b7\u00b7\u00b7");
    pane.Keys("Enter");
    pane.Type("John Smith");
    pane.Keys("Enter");
    STEP(pane, "John Smith");
    // A lone ESC is told from the start of a key sequence by the pause after
    // it, so the next keys wait until it has closed the editor.
    pane.Keys("Escape");
    ASSERT_TRUE(pane.WaitUntilGone("John Smith")) << pane.Text();
    pane.Keys("Up Up Up Up Up Enter");
    ASSERT_TRUE(pane.WaitForExit().has_value()) << pane.Text();
    const std::string farewell = pane.Text();
    EXPECT_NE(farewell.find("Thank you for using Velmora v3.80 Program Configuration Utility"),
              std::string::npos)
        << farewell;
    EXPECT_NE(farewell.find("rc=0"), std::string::npos) << farewell;
  }

  Layout config = DefaultConfiguration();
  config.Text(1497, "Hello @F!", 100)
      .Text(1598, "Why chat with Jane?", 100)
      .Text(887, "MYLOG.LOG", 60)
      .Byte(2616, 1);
  config.Text(145, "Velvet Board", 60).Text(1009, "Jane Sysop", 60).Word(129, 14);
  config.Byte(206 + 48 + 16, 1).Byte(206 + 48 + 17, 1).Word(83, 78).Byte(101, 3);
  EXPECT_SAME_FILE(dir_.path() + "/Velmora.Cfg", config.bytes());

  Bytes macros;
  for (const Bytes& r : {MacroRecord("AFK", "Away", 2), MacroRecord("BRB", "Be right back", 1)}) {
    macros.insert(macros.end(), r.begin(), r.end());
  }
  while (macros.size() < 115 * 168) {
    const Bytes free_record = MacroRecord("", "", 0);
    macros.insert(macros.end(), free_record.begin(), free_record.end());
  }
  EXPECT_SAME_FILE(dir_.path() + "/Macro.Cfg", macros);

  Bytes quiet;
  for (int r = 0; r < 23; ++r) {
    Layout record(337);
    record.Header("Velmora v3.80 Silent User File - Edit With VelConf").Text(81, r == 0 ? "John Smith" : "");
    quiet.insert(quiet.end(), record.bytes().begin(), record.bytes().end());
  }
  EXPECT_SAME_FILE(dir_.path() + "/NoPage.Cfg", quiet);

  // The door started there reads the configuration, the macros and the quiet users.
  std::ofstream(dir_.path() + "/PAGE.VEL") << "TONE 440 100\r\n";
  TmuxPane door(Run("/door/Velmora /L; echo rc=$?"), PaneOptions{.columns = 80});
  const std::string log =
      vel::platform::testing::WaitForFileText(dir_.path() + "/MYLOG.LOG", " Velmora v3.80 Executed - Node 1");
  EXPECT_NE(log.find(" Velmora v3.80 Executed - Node 1"), std::string::npos) << door.Text();
  // The page asks the question as configured.
  EXPECT_TRUE(door.WaitFor("Why chat with Jane?")) << door.Text();
  const std::string screen = door.Text();
  EXPECT_EQ(screen.find("MACRO.CFG"), std::string::npos) << screen;
  EXPECT_EQ(screen.find("NOPAGE.CFG"), std::string::npos) << screen;
}

// The closing line comes once, after the full screen has given the terminal
// back, in the class colours of VelConf's other console texts.
TEST_F(VelConfUnderTmux, TheClosingLineComesOnceInItsColoursOnTheRestoredTerminal) {
  const auto config = DefaultConfiguration().bytes();
  std::ofstream(dir_.path() + "/Velmora.Cfg", std::ios::binary)
      .write(reinterpret_cast<const char*>(config.data()), static_cast<long>(config.size()));
  TmuxPane pane("cd '" + dir_.path() + "' && echo before; " + build_ + "/config_tool/VelConf; echo rc=$?",
                PaneOptions{.columns = 80});
  STEP(pane, "Exit Without Save");
  pane.Keys("Down Down Enter");
  ASSERT_TRUE(pane.WaitForExit().has_value()) << pane.Text();
  const std::string text = pane.Text();
  const std::string line = "Thank you for using Velmora v3.80 Program Configuration Utility";
  const auto first = text.find(line);
  ASSERT_NE(first, std::string::npos) << text;
  EXPECT_EQ(text.find(line, first + 1), std::string::npos) << text;
  // Below what the shell wrote before VelConf: the terminal's own screen is back.
  EXPECT_LT(text.find("before"), first) << text;
  EXPECT_LT(first, text.find("rc=0")) << text;
  // Upper-case letters, lower-case letters and digits each in their colour.
  const std::string coloured = pane.TextWithColours();
  const auto at = coloured.find("T\033[");
  EXPECT_NE(at, std::string::npos) << coloured;
  EXPECT_NE(coloured.find("v\033["), std::string::npos) << coloured;
}

TEST_F(VelConfUnderTmux, ATerminalSmallerThanTheScreenIsToldSo) {
  TmuxPane pane(Run("/config_tool/VelConf; echo rc=$?"), PaneOptions{.columns = 79});
  ASSERT_TRUE(pane.WaitForExit().has_value()) << pane.Text();
  const std::string text = pane.Text();
  EXPECT_NE(text.find("VelConf needs a terminal of at least 80 x 25; this one is 79 x 25."),
            std::string::npos)
      << text;
  EXPECT_NE(text.find("rc=1"), std::string::npos) << text;
}

// A terminal without a type could show the menus only as lines of text.
TEST_F(VelConfUnderTmux, ATerminalWithoutATypeIsToldSo) {
  struct Case {
    const char* setting;
    const char* message;
  };
  const Case cases[] = {{"TERM=dumb", "TERM is \"dumb\"."}, {"unset TERM;", "TERM is not set."}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    TmuxPane pane(
        "cd '" + dir_.path() + "' && " + c.setting + " " + build_ + "/config_tool/VelConf; echo rc=$?",
        PaneOptions{.columns = 80});
    ASSERT_TRUE(pane.WaitForExit().has_value()) << pane.Text();
    const std::string text = pane.Text();
    EXPECT_NE(text.find(std::string("VelConf needs a terminal that places the cursor; ") + c.message),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("rc=1"), std::string::npos) << text;
  }
  EXPECT_FALSE(std::filesystem::exists(dir_.path() + "/Velmora.Cfg"));
}

// A signal ends the run without saving and gives the terminal back as it was.
// (A configuration there already: its menu comes without the first run's
// installation pages and their pause.)
TEST_F(VelConfUnderTmux, ASignalRestoresTheTerminal) {
  const auto config = DefaultConfiguration().bytes();
  std::ofstream(dir_.path() + "/Velmora.Cfg", std::ios::binary)
      .write(reinterpret_cast<const char*>(config.data()), static_cast<long>(config.size()));
  TmuxPane pane("cd '" + dir_.path() + "' && stty -a > before.txt && sh -c 'echo $$ > pid; exec " + build_ +
                    "/config_tool/VelConf'; echo rc=$?; stty -a > after.txt",
                PaneOptions{.columns = 80});
  STEP(pane, "Exit Without Save");
  const std::string pid = ShellOutput("cat '" + dir_.path() + "/pid'");
  ASSERT_FALSE(pid.empty());
  ShellOutput("kill -TERM " + pid);
  ASSERT_TRUE(pane.WaitForExit().has_value()) << pane.Text();
  EXPECT_NE(pane.Text().find("VelConf ended by a signal"), std::string::npos) << pane.Text();
  const Bytes before = ReadFileBytes(dir_.path() + "/before.txt");
  EXPECT_FALSE(before.empty());
  EXPECT_EQ(ReadFileBytes(dir_.path() + "/after.txt"), before);
}

// A file that breaks off in the middle ends the run with the run-time error
// report, shown on the terminal given back as it was.
TEST_F(VelConfUnderTmux, ARunTimeErrorIsReportedOnTheRestoredTerminal) {
  // A complete configuration lets the program skip the installation pages. NoPage.Cfg has one
  // whole record of 337 bytes and 163 bytes of a second, which is where reading breaks off.
  const auto config = DefaultConfiguration().bytes();
  std::ofstream(dir_.path() + "/Velmora.Cfg", std::ios::binary)
      .write(reinterpret_cast<const char*>(config.data()), static_cast<long>(config.size()));
  std::ofstream(dir_.path() + "/NoPage.Cfg", std::ios::binary) << std::string(500, ' ');
  TmuxPane pane("cd '" + dir_.path() + "' && stty -a > before.txt && " + build_ +
                    "/config_tool/VelConf; echo rc=$?; stty -a > after.txt",
                PaneOptions{.columns = 80});
  STEP(pane, "Quiet User Editor");
  pane.Keys("Down Down Down Down Down Enter");
  ASSERT_TRUE(pane.WaitForExit().has_value()) << pane.Text();
  const std::string text = pane.Text();
  EXPECT_NE(text.find("Runtime error 100 (disk read error)"), std::string::npos) << text;
  EXPECT_NE(text.find("rc=100"), std::string::npos) << text;
  EXPECT_EQ(ReadFileBytes(dir_.path() + "/after.txt"), ReadFileBytes(dir_.path() + "/before.txt"));
}

}  // namespace
