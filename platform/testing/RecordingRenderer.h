#pragma once
// A screen renderer for tests that draws nothing and keeps what a console
// program's output would have left in a terminal: the teletype transcript.

#include <string>
#include <vector>

#include "platform/Screen.h"

namespace vel::platform::testing {

class RecordingRenderer final : public ScreenRenderer {
 public:
  void OnTeletype(std::uint8_t ch, std::uint8_t attr) override;
  void OnBell() override { ++bells_; }

  // Every byte written through the screen's teletype output, as written.
  const std::string& transcript() const { return transcript_; }
  // The transcript cut into lines at LF, with the CRs taken out; a last line
  // without a line end is included.
  std::vector<std::string> TranscriptLines() const;
  int bells() const { return bells_; }
  void Clear();

 private:
  std::string transcript_;
  int bells_ = 0;
};

// The screen as text, for failure messages: rows with trailing blanks cut and
// trailing empty rows left out.
std::string ScreenDump(const Screen& screen);

}  // namespace vel::platform::testing
