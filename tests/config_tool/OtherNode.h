#pragma once
// Another node writing Macro.Cfg or NoPage.Cfg while VelConf runs, as a
// process of its own (forked: nothing else runs in the test then), so that
// its locks are another holder's as they are on a board. The cues of
// platform/testing/Cues.h let it act at a chosen moment of VelConf's run.

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "platform/Clock.h"
#include "platform/Files.h"
#include "platform/Host.h"
#include "platform/Keyboard.h"
#include "platform/testing/Cues.h"
#include "platform/testing/TestHost.h"

namespace vel::config_tool::testing {

// Runs `work` in a child process on a file system rooted in dir, and waits
// for it to end; true when work returned true.
bool InOtherProcess(const std::string& dir, const std::function<bool(const platform::FileSystem&)>& work);

// A node in the middle of a write: a child process that opened the file and
// took the lock of record `index`, and holds it until Finish, when it runs
// `write` on the open file, commits and ends.
class NodeMidWrite {
 public:
  NodeMidWrite(const std::string& dir, std::string_view name, std::size_t record_size, std::size_t index,
               std::function<void(platform::File&)> write);
  ~NodeMidWrite();
  NodeMidWrite(const NodeMidWrite&) = delete;
  NodeMidWrite& operator=(const NodeMidWrite&) = delete;

  // The child holds the lock (it has told so).
  bool holding() const { return holding_; }
  // Lets the child write and waits for its end; true when it wrote. Once.
  bool Finish();

 private:
  pid_t pid_ = -1;
  int go_fd_ = -1;
  bool holding_ = false;
  bool finished_ = false;
};

// The test host's machine with another keyboard and clock.
platform::Host HostWith(platform::testing::TestHost& t, platform::Keyboard& keyboard, platform::Clock& clock);

}  // namespace vel::config_tool::testing
