#pragma once
// A temporary directory with a file system rooted in it, and its files by
// host path, for the tests of the Windows host's files.

#include <gtest/gtest.h>

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/testing/TempDirectory.h"

namespace vel::platform::win32 {

class Win32Directory : public ::testing::Test {
 protected:
  std::string Host(std::string_view relative) const { return dir_.path() + "\\" + std::string(relative); }
  void Put(std::string_view relative, std::string_view content) const;
  std::string Get(std::string_view relative) const;
  static std::span<const std::uint8_t> Bytes(std::string_view text) {
    return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()};
  }
  static std::string ReadAll(File& file);
  // Wine keeps byte-range locks between lockers only: its reads and writes
  // pass over them, where Windows refuses them as SHARE did.
  static bool UnderWine();

  testing::TempDirectory dir_;
  MapEnvironment env_;
  FileSystem files_{dir_.path(), env_, kNoTermination};
};

}  // namespace vel::platform::win32
