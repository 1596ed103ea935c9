// PlainTextRenderer::ForStandardOutput: the plain text renderer on a
// standard output that is a file or a pipe.

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Environment.h"
#include "platform/terminal/PlainTextRenderer.h"
#include "platform/terminal/TerminalDevice.h"

namespace vel::platform::terminal {
namespace {

// Standard output; a reader that has gone loses the rest of the output.
class StandardOutput {
 public:
  explicit StandardOutput(const Termination& termination) : termination_(&termination) {}
  void operator()(std::string_view bytes) {
    if (!gone_) gone_ = !WriteAllOrGiveUp(STDOUT_FILENO, bytes, *termination_);
  }

 private:
  const Termination* termination_;
  bool gone_ = false;
};

}  // namespace

std::unique_ptr<PlainTextRenderer> PlainTextRenderer::ForStandardOutput(const Environment& env,
                                                                        bool stdout_is_callers_line,
                                                                        const Termination& termination) {
  if (stdout_is_callers_line || env.Get("VELMORA_CONSOLE").value_or("") == "headless") return nullptr;
  if (fcntl(STDOUT_FILENO, F_GETFD) < 0 || isatty(STDOUT_FILENO)) return nullptr;
  // A socket on standard output is a caller's line the BBS handed over too
  // (without /I): console messages must not reach the caller.
  struct stat info {};
  if (fstat(STDOUT_FILENO, &info) == 0 && S_ISSOCK(info.st_mode)) return nullptr;
  return std::make_unique<PlainTextRenderer>(StandardOutput(termination));
}

}  // namespace vel::platform::terminal
