// The built VelConv when Velmora.Cfg, or the name of its new file, is a FIFO,
// a link to /dev/zero, a directory or a link that leads nowhere.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/testing/TempDirectory.h"
#include "tests/support/NonRegularFiles.h"
#include "tests/support/ProgramRun.h"

namespace vel::converter {
namespace {

namespace fs = std::filesystem;

TEST(NonRegularFilesProcess, VelConvGivesItsMessageAtOnceAndLeavesThemAlone) {
  const std::string velconv = platform::testing::BuiltProgram("converter/VelConv");
  if (velconv.empty()) GTEST_SKIP() << "VELMORA_BUILD_DIR not set (run through ctest)";
  struct Case {
    const char* file;
    bool with_360_file;
    std::string message;
  };
  const Case cases[] = {
      {"Velmora.Cfg", false, "Velmora.Cfg Not Found.."},
      // The new file takes another name; what stands in the way stays.
      {"Velmora.$$$", true, "Velmora.Cfg (v3.80) Successfully Created .."},
  };
  for (const Case& c : cases) {
    for (const auto& special : platform::testing::SpecialFileKinds()) {
      SCOPED_TRACE(std::string(c.file) + " as a " + special.name);
      platform::testing::TempDirectory dir;
      if (c.with_360_file)
        std::ofstream(dir.path() + "/Velmora.Cfg", std::ios::binary) << std::string(1900, '\0');
      const std::string path = dir.path() + "/" + c.file;
      special.make(path);
      const fs::file_status before = fs::symlink_status(path);
      const platform::testing::ProgramRun run =
          platform::testing::RunProgram({velconv, {}, dir.path()}, 5000);
      SCOPED_TRACE(run.output + run.errors);
      ASSERT_TRUE(run.ended);
      EXPECT_LT(run.run_ms, 1000);
      EXPECT_NE(run.output.find(c.message), std::string::npos);
      EXPECT_EQ(run.exit_code, 0);
      EXPECT_EQ(fs::symlink_status(path).type(), before.type());
    }
  }
}

}  // namespace
}  // namespace vel::converter
