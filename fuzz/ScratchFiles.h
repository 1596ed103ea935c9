#pragma once
// The fuzzer's bytes as a file, for the readers that take an open
// platform::File: one temporary directory per harness process, rewritten for
// every input. libFuzzer ends a run that finds something (or is stopped)
// without destructors, so each harness first removes what runs that have
// gone left behind.

#include <cstdint>
#include <span>
#include <string_view>

#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/testing/TempDirectory.h"

namespace vel::fuzz {

class ScratchFiles {
 public:
  ScratchFiles() : files_(dir_.path(), env_, platform::kNoTermination) {}

  platform::FileSystem& files() { return files_; }
  const std::string& path() const { return dir_.path(); }

  // Creates (or truncates) the file with these bytes.
  void Put(std::string_view name, std::span<const std::uint8_t> bytes) { files_.Create(name).Write(bytes); }
  // The file with these bytes, open at its start.
  platform::File Holding(std::string_view name, std::span<const std::uint8_t> bytes,
                         platform::OpenMode mode) {
    Put(name, bytes);
    return files_.Open(name, mode);
  }

 private:
  static platform::testing::TempDirectory AfterRemovingLeftBehind() {
    platform::testing::TempDirectory::RemoveLeftBehind(platform::testing::TempDirectory::Parent());
    return {};
  }

  platform::testing::TempDirectory dir_ = AfterRemovingLeftBehind();
  platform::MapEnvironment env_;
  platform::FileSystem files_;
};

}  // namespace vel::fuzz
