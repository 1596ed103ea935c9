#pragma once
// The programs of the build tree a console process test starts: the test
// BBS's door host, the door behind it and the SysOp's console. A test skips
// when they are not known (run outside ctest):
//
//   programs_ = FindConsolePrograms();
//   if (!programs_.found()) GTEST_SKIP() << kNoBuildDirectory;

#include <string>

namespace vel::door::testing {

struct ConsolePrograms {
  std::string host;     // tools/velmora-door-host
  std::string door;     // door/Velmora
  std::string console;  // console/velmora-console
  bool found() const { return !host.empty(); }
};

inline constexpr const char* kNoBuildDirectory = "VELMORA_BUILD_DIR not set (run through ctest)";

ConsolePrograms FindConsolePrograms();

}  // namespace vel::door::testing
