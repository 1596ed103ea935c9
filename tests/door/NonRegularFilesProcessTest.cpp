// The built door when one of its files is a FIFO, a link to /dev/zero, a
// directory or a link that leads nowhere: each is refused at once with that
// file's message and exit code, or passed over as absent, and a door that
// then waits for its SysOp ends on SIGTERM.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/ConfigRecord.h"
#include "tests/support/DoorDirectory.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/ProgramRun.h"

namespace vel::door {
namespace {

namespace fs = std::filesystem;
using platform::testing::ProgramLaunch;
using platform::testing::ProgramRun;

ConfigRecord NodeConfig(bool remote_access) {
  ConfigRecord config = DefaultConfigRecord();
  config.remoteAccessMode = remote_access;
  return config;
}

struct DoorFileCase {
  const char* file;
  std::vector<std::string> args;
  bool remote_access;
  std::string message;  // empty: the file is passed over and the door waits for its SysOp
  int exit_code;        // a door ended by SIGTERM ends as on a lost carrier
};

const DoorFileCase kDoorFileCases[] = {
    {"Velmora.Cfg", {"/L"}, false, "VELMORA.CFG Can't Be Found", 2},
    {"DORINFO1.DEF", {}, false, "DORINFO1.DEF Not Found", 5},
    {"EXITINFO.BBS", {}, true, "EXITINFO.BBS Not Found", 5},
    {"VELMORA.LOG", {"/L"}, false, "Error opening LogFile [VELMORA.LOG]", 4},
    {"PAGE.VEL", {"/L"}, false, "Valid Page Tune Can Not Be Found", 4},
    // The door pages and waits for the reason; SIGTERM ends it as a lost carrier.
    {"Macro.Cfg", {"/L"}, false, "", 7},
    {"NoPage.Cfg", {"/L"}, false, "", 7},
    {"Random.Cfg", {"/L"}, false, "", 7},
};

// Every file as every kind, side by side: a door that waits for its SysOp
// takes its time to end.
TEST(NonRegularFilesProcess, EachOfTheDoorsFilesIsRefusedOrPassedOverAtOnce) {
  const std::string door = platform::testing::BuiltProgram("door/Velmora");
  if (door.empty()) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
  const auto& kinds = platform::testing::SpecialFileKinds();
  std::vector<std::unique_ptr<testing::DoorDirectory>> dirs;
  std::vector<ProgramLaunch> launches;
  std::vector<std::pair<const DoorFileCase*, const char*>> runs_of;
  for (const DoorFileCase& c : kDoorFileCases) {
    for (const auto& special : kinds) {
      auto& dir = *dirs.emplace_back(
          std::make_unique<testing::DoorDirectory>(NodeConfig(c.remote_access), "TONE 440 10\r\n"));
      dir.Write("DORINFO1.DEF",
                "BBS\r\nS\r\nO\r\nCOM0\r\n0 BAUD\r\n0\r\nANN\r\nLEE\r\nX\r\n1\r\n10\r\n30\r\n");
      fs::remove(dir.path() + "/" + c.file);
      special.make(dir.path() + "/" + c.file);
      ProgramLaunch& launch =
          launches.emplace_back(ProgramLaunch{door, c.args, dir.path(), {{"VELMORA_SOUND", "none"}}});
      if (c.message.empty()) launch.terminate_after = "Running in Local/Test Mode";
      runs_of.emplace_back(&c, special.name);
    }
  }
  const std::vector<ProgramRun> runs = platform::testing::RunProgramsAtOnce(launches, 5000);
  for (std::size_t i = 0; i < runs.size(); ++i) {
    const DoorFileCase& c = *runs_of[i].first;
    SCOPED_TRACE(std::string(c.file) + " as a " + runs_of[i].second);
    const ProgramRun& run = runs[i];
    SCOPED_TRACE(run.output + run.errors);
    // Ended within the limit (after SIGTERM: the lost carrier's own ending
    // takes its time), and a refusal at once.
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.terminated, c.message.empty());
    if (!run.terminated) {
      EXPECT_LT(run.run_ms, 1000);
    }
    if (!c.message.empty()) {
      EXPECT_NE(run.output.find(c.message), std::string::npos);
    }
    EXPECT_EQ(run.exit_code, c.exit_code);
  }
}

// A BBS that points the door's standard output at the caller (/I) or
// nowhere still finds why a start-up ended: the message is on standard
// error too, once, and in the log when the log was open by then.
TEST(StartUpEndProcess, TheMessageIsOnStandardErrorAndInTheLog) {
  const std::string door = platform::testing::BuiltProgram("door/Velmora");
  if (door.empty()) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
  struct Case {
    const char* what;
    std::vector<std::string> args;
    std::vector<std::pair<std::string, std::string>> env;
    bool drop_file;
    std::string message;
    int exit_code;
    bool on_standard_output;
    bool in_log;
  };
  const Case cases[] = {
      {"drop file missing, output to a pipe",
       {"/N:2"},
       {},
       false,
       "Velmora: Error : DORINFO1.DEF Not Found on Path : \"\"",
       5,
       true,
       false},
      {"drop file missing, a stdio door",
       {"/I", "/N:2"},
       {},
       false,
       "Velmora: Error : DORINFO1.DEF Not Found on Path : \"\"",
       5,
       false,
       false},
      {"page tune missing, headless",
       {},
       {{"VELMORA_CONSOLE", "headless"}},
       true,
       "Velmora: Error : Valid Page Tune Can Not Be Found",
       4,
       false,
       true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    testing::DoorDirectory dir(DefaultConfigRecord());
    if (c.drop_file) {
      dir.Write("DORINFO1.DEF",
                "BBS\r\nS\r\nO\r\nCOM0\r\n0 BAUD\r\n0\r\nANN\r\nLEE\r\nX\r\n1\r\n10\r\n30\r\n");
      fs::remove(dir.path() + "/PAGE.VEL");
    }
    auto env = c.env;
    env.emplace_back("VELMORA_SOUND", "none");
    const ProgramRun run = platform::testing::RunProgram(ProgramLaunch{door, c.args, dir.path(), env}, 5000);
    SCOPED_TRACE("output: " + run.output + "\nerrors: " + run.errors);
    ASSERT_TRUE(run.ended);
    EXPECT_EQ(run.exit_code, c.exit_code);
    EXPECT_EQ(run.errors.find("Velmora v3.80"), std::string::npos);
    const auto at = run.errors.find(c.message + "\n");
    EXPECT_NE(at, std::string::npos);
    EXPECT_EQ(run.errors.find(c.message, at + 1), std::string::npos);
    EXPECT_EQ(run.output.find("Not Found") != std::string::npos, c.on_standard_output);
    EXPECT_EQ(dir.Read("VELMORA.LOG").find("Vel\xFE Error : Valid Page Tune Can Not Be Found\r\n") !=
                  std::string::npos,
              c.in_log);
  }
}

}  // namespace
}  // namespace vel::door
