#pragma once
// A temporary directory as the current directory of a file system, and a
// virtual clock, for the message base tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "msgbase/BaseReader.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/VirtualClock.h"
#include "platform/testing/TempDirectory.h"

namespace vel::msgbase::testing {

class BaseFixture : public ::testing::Test {
 public:
  std::string Dir() const { return dir_.path(); }
  std::string PathOf(const std::string& name) const { return dir_.path() + "/" + name; }
  void WriteFile(const std::string& name, const std::vector<std::uint8_t>& bytes) const;
  void WriteText(const std::string& name, const std::string& text) const;
  // Every file of the directory with its bytes, to see that nothing changed.
  std::vector<std::pair<std::string, std::vector<std::uint8_t>>> Snapshot() const;

  platform::testing::TempDirectory dir_;
  platform::MapEnvironment env_;
  platform::FileSystem files_{dir_.path(), env_, platform::kNoTermination};
  platform::VirtualClock clock_;
};

}  // namespace vel::msgbase::testing
