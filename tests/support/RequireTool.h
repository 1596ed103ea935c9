#pragma once
// The tools the process tests run besides the built programs (tmux, socat):
// a test that needs one says so first, and is skipped on a machine without
// it, except under CI, where a missing tool fails the test instead of
// hiding it behind a skip.
//
//   VELMORA_REQUIRE_TOOL("tmux");

#include <string>

namespace vel::platform::testing {

// Whether the tool is on the PATH.
bool ToolInstalled(const std::string& name);
// The suite runs in CI (VELMORA_CI set).
bool UnderCi();

}  // namespace vel::platform::testing

// In a test or its SetUp (a SetUp's FAIL or skip keeps the body from running).
#define VELMORA_REQUIRE_TOOL(name)                                                      \
  do {                                                                                  \
    if (!::vel::platform::testing::ToolInstalled(name)) {                               \
      if (::vel::platform::testing::UnderCi()) FAIL() << (name) << " is not installed"; \
      GTEST_SKIP() << (name) << " is not installed";                                    \
    }                                                                                   \
  } while (false)
