/*
 * Forks child processes that work on the test's own files, so that record locks are contended
 * between processes and not inside one. One helper runs a whole job and waits for it; the class
 * stops its child between taking the lock and writing, with one socket pair for the child's report
 * and another for the parent's go-ahead. Results come back as exit codes: 0 for done, 1 for
 * refused, 2 for an exception.
 */
#include "OtherNode.h"

#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include "common/RecordFile.h"
#include "platform/Environment.h"

namespace vel::config_tool::testing {
namespace {

bool EndedWell(pid_t pid) {
  int status = 0;
  while (::waitpid(pid, &status, 0) < 0) {
  }
  return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

}  // namespace

bool InOtherProcess(const std::string& dir, const std::function<bool(const platform::FileSystem&)>& work) {
  const pid_t pid = ::fork();
  if (pid < 0) return false;
  if (pid == 0) {
    int code = 1;
    try {
      platform::MapEnvironment env;
      const platform::FileSystem files(dir, env, platform::kNoTermination);
      code = work(files) ? 0 : 1;
    } catch (...) {
      code = 2;
    }
    ::_exit(code);
  }
  return EndedWell(pid);
}

NodeMidWrite::NodeMidWrite(const std::string& dir, std::string_view name, std::size_t record_size,
                           std::size_t index, std::function<void(platform::File&)> write) {
  // Sockets, not pipes: a word to a child that has already ended must not end the test with SIGPIPE.
  int ready[2];
  int go[2];
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, ready) != 0) return;
  if (::socketpair(AF_UNIX, SOCK_STREAM, 0, go) != 0) {
    ::close(ready[0]);
    ::close(ready[1]);
    return;
  }
  pid_ = ::fork();
  // The child leaves through _exit on each path, so it never returns into the parent's test run or
  // runs its exit handlers.
  if (pid_ == 0) {
    ::close(ready[0]);
    ::close(go[1]);
    int code = 1;
    try {
      platform::MapEnvironment env;
      const platform::FileSystem files(dir, env, platform::kNoTermination);
      platform::File file = files.Open(name, platform::OpenMode::kReadWrite);
      const record::RecordLock lock(file, record_size, index);
      const char told = lock.held() ? 'y' : 'n';
      [[maybe_unused]] const auto sent = ::write(ready[1], &told, 1);
      char byte = 0;
      // If the parent's end closes without a word, read returns 0 and the child ends with 1,
      // having written nothing.
      if (lock.held() && ::read(go[0], &byte, 1) == 1) {
        write(file);
        file.Commit();
        code = 0;
      }
    } catch (...) {
      code = 2;
    }
    ::_exit(code);
  }
  ::close(ready[1]);
  ::close(go[0]);
  go_fd_ = go[1];
  char told = 0;
  // The parent has closed its own copy of ready[1], so a child that dies before reporting gives
  // end of file here, not an endless wait.
  holding_ = pid_ > 0 && ::read(ready[0], &told, 1) == 1 && told == 'y';
  ::close(ready[0]);
}

NodeMidWrite::~NodeMidWrite() {
  if (!finished_) Finish();
}

bool NodeMidWrite::Finish() {
  if (finished_ || pid_ <= 0) return false;
  finished_ = true;
  const char go = 'g';
  const bool told = ::send(go_fd_, &go, 1, MSG_NOSIGNAL) == 1;
  ::close(go_fd_);
  // EndedWell comes first so that the child is waited for even when the send failed.
  return EndedWell(pid_) && told;
}

platform::Host HostWith(platform::testing::TestHost& t, platform::Keyboard& keyboard,
                        platform::Clock& clock) {
  return platform::Host{clock,   t.waiter(),      t.screen(),    keyboard,        t.speaker(),  t.files(),
                        t.env(), t.connections(), t.processes(), t.termination(), t.launcher(), t.consoles()};
}

}  // namespace vel::config_tool::testing
