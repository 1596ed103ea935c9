#pragma once
// The screen's teletype output as plain text, for a standard output that is
// no terminal (a file, a pipe, a BBS's log): UTF-8 glyphs of code page 437,
// no colour or cursor codes, one line per line end. CR and BS act on the line
// as a terminal would show it, so a line goes out once it is ended: what was
// overwritten never reaches the file. Console output ends where the session
// screen begins; the full screen has no plain form.

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "platform/Screen.h"

namespace vel::platform {
class Environment;
class Termination;
}  // namespace vel::platform

namespace vel::platform::terminal {

class PlainTextRenderer final : public ScreenRenderer {
 public:
  using Sink = std::function<void(std::string_view)>;

  // A line longer than this goes out in pieces, so that output without line
  // ends never piles up.
  static constexpr std::size_t kMaxLineChars = 1024;

  explicit PlainTextRenderer(Sink sink) : sink_(std::move(sink)) {}
  PlainTextRenderer(const PlainTextRenderer&) = delete;
  PlainTextRenderer& operator=(const PlainTextRenderer&) = delete;
  // The unfinished last line goes out too.
  ~PlainTextRenderer() override { EndConsole(); }

  // The renderer on standard output, or nullptr when it has no place there:
  // standard output is a terminal (the terminal renderer's), is the caller's
  // line (a stdio door), is closed, or VELMORA_CONSOLE=headless.
  // `termination` (which must outlive the renderer) cuts a write short.
  static std::unique_ptr<PlainTextRenderer> ForStandardOutput(const Environment& env,
                                                              bool stdout_is_callers_line,
                                                              const Termination& termination);

  void OnTeletype(std::uint8_t ch, std::uint8_t attr) override;
  void OnBeginFullScreen() override { EndConsole(); }

 private:
  void EmitLine(bool line_end);
  void EndConsole();

  Sink sink_;
  std::string line_;  // code page 437 bytes of the line being written
  std::size_t column_ = 0;
  bool ended_ = false;
};

}  // namespace vel::platform::terminal
