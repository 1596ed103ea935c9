#include "platform/terminal/PlainTextRenderer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Environment.h"
#include "platform/terminal/TerminalDevice.h"
#include "platform/terminal/TerminalText.h"

namespace vel::platform::terminal {
namespace {

// Standard output; a reader that has gone loses the rest of the output.
class StandardOutput {
 public:
  void operator()(std::string_view bytes) {
    if (!gone_) gone_ = !WriteAllOrGiveUp(STDOUT_FILENO, bytes);
  }

 private:
  bool gone_ = false;
};

}  // namespace

std::unique_ptr<PlainTextRenderer> PlainTextRenderer::ForStandardOutput(const Environment& env,
                                                                        bool stdout_is_callers_line) {
  if (stdout_is_callers_line || env.Get("VELMORA_CONSOLE").value_or("") == "headless") return nullptr;
  if (fcntl(STDOUT_FILENO, F_GETFD) < 0 || isatty(STDOUT_FILENO)) return nullptr;
  // A socket on standard output is a caller's line the BBS handed over too
  // (without /I): console messages must not reach the caller.
  struct stat info {};
  if (fstat(STDOUT_FILENO, &info) == 0 && S_ISSOCK(info.st_mode)) return nullptr;
  return std::make_unique<PlainTextRenderer>(StandardOutput{});
}

void PlainTextRenderer::OnTeletype(std::uint8_t ch, std::uint8_t) {
  if (ended_) return;
  switch (ch) {
    case '\r':
      column_ = 0;
      return;
    case '\n':
      EmitLine(true);
      return;
    case 8:
      if (column_ > 0) --column_;
      return;
    case 7:
      return;
    default:
      break;
  }
  if (column_ < line_.size()) {
    line_[column_] = static_cast<char>(ch);
  } else {
    line_.push_back(static_cast<char>(ch));
  }
  ++column_;
  if (line_.size() >= kMaxLineChars) EmitLine(true);
}

void PlainTextRenderer::EmitLine(bool line_end) {
  std::string out = Cp437TerminalText(line_);
  if (line_end) out += '\n';
  line_.clear();
  column_ = 0;
  if (!out.empty()) sink_(out);
}

void PlainTextRenderer::EndConsole() {
  if (ended_) return;
  if (!line_.empty()) EmitLine(false);
  ended_ = true;
}

}  // namespace vel::platform::terminal
