#pragma once
// Another user's program listening at a path, as a stranger could in a
// directory others may write to: a child process makes the socket, drops to
// uid and gid 65534 (nobody) and listens, so the socket's peer is that user.
// It greets whoever connects with the given bytes and keeps what they send.
// Needs root; the child ends with the object.

#include <sys/types.h>
#include <cstdint>
#include <string>
#include <vector>

namespace vel::platform::testing {

class ForeignListener {
 public:
  static constexpr unsigned kUid = 65534;

  ForeignListener(const std::string& path, std::vector<std::uint8_t> greeting);
  ~ForeignListener();
  ForeignListener(const ForeignListener&) = delete;
  ForeignListener& operator=(const ForeignListener&) = delete;

  // The child listens.
  bool ready() const { return ready_; }
  // What every connection sent, each one's end marked "<closed>", once
  // `connections` connections have ended (or wait_ms have passed).
  std::string ReceivedAfter(int connections, int wait_ms);

 private:
  pid_t child_ = -1;
  int report_fd_ = -1;
  bool ready_ = false;
  std::string received_;
};

}  // namespace vel::platform::testing
