#pragma once
// A fresh directory under the system's temporary directory, removed with
// everything in it when the object goes. Its name carries the process's
// number, so that one left by a process that ended without its destructors
// (a crash, a fuzzer stopping on a finding or a time-out, a killed test)
// can be told from the directories of processes still running.

#include <chrono>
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

  // Where they are made: the system's temporary directory.
  static std::string Parent();
  // Removes the directories in parent that were made by processes that
  // have gone and that nothing has changed for min_age. The age keeps a
  // running test's directory safe from a sweep that cannot see its maker (a
  // process of another PID namespace sharing the same /tmp).
  static constexpr std::chrono::seconds kLeftBehindAge{3600};
  static void RemoveLeftBehind(const std::string& parent, std::chrono::seconds min_age = kLeftBehindAge);

 private:
  std::string path_;
};

}  // namespace vel::platform::testing
