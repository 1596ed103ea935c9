#pragma once
// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes.

#include <string>

namespace vel::platform::testing {

class TempDirectory {
 public:
  TempDirectory();
  ~TempDirectory();
  TempDirectory(const TempDirectory&) = delete;
  TempDirectory& operator=(const TempDirectory&) = delete;

  // Host path, without a trailing "/".
  const std::string& path() const { return path_; }

 private:
  std::string path_;
};

}  // namespace vel::platform::testing
