// Where the door looks for a program named without a directory on
// Windows: PATH split at ";" (drive letters keep their colon, a quoted
// directory its ";"), a name without an extension tried with PATHEXT's.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "platform/ProgramSearch.h"

namespace vel::platform {
namespace {

TEST(Win32ProgramSearch, PathIsSplitAtSemicolonsOnly) {
  MapEnvironment env;
  env.Set("PATH", "C:\\WINDOWS\\system32;;\"D:\\My;Tools\";E:\\BBS\\UTIL");
  EXPECT_EQ(SearchDirectories(env),
            (std::vector<std::string>{"C:\\WINDOWS\\system32", "D:\\My;Tools", "E:\\BBS\\UTIL"}));
  EXPECT_TRUE(SearchDirectories(MapEnvironment()).empty());
}

TEST(Win32ProgramSearch, ANameWithoutExtensionIsTriedWithPathext) {
  struct Case {
    const char* name;
    const char* pathext;  // nullptr: unset
    std::vector<std::string> names;
  };
  const Case cases[] = {
      {"EDIT", nullptr, {"EDIT", "EDIT.COM", "EDIT.EXE", "EDIT.BAT", "EDIT.CMD"}},
      {"C:\\DOORS\\QEDIT", ".EXE", {"C:\\DOORS\\QEDIT", "C:\\DOORS\\QEDIT.EXE"}},
      {"EDIT.EXE", nullptr, {"EDIT.EXE"}},
      {"C:\\MY.DIR\\EDIT", ".EXE;.BAT", {"C:\\MY.DIR\\EDIT", "C:\\MY.DIR\\EDIT.EXE", "C:\\MY.DIR\\EDIT.BAT"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MapEnvironment env;
    if (c.pathext != nullptr) env.Set("PATHEXT", c.pathext);
    EXPECT_EQ(ProgramFileNames(c.name, env), c.names);
  }
}

}  // namespace
}  // namespace vel::platform
