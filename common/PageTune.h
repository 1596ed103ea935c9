#pragma once
// Page tunes: text files of TONE and WAIT lines, shared by the door's page
// loop and VelPlay. ParseTuneLine turns one line into a step; TuneReader
// hands out the file's lines one at a time, starting over at the end.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Files.h"
#include "platform/Termination.h"

namespace vel {

enum class TuneCommand { kNone, kTone, kWait };

struct TuneStep {
  TuneCommand command = TuneCommand::kNone;
  int frequency_hz = 0;  // TONE only
  int duration_cs = 0;   // hundredths of a second
  bool operator==(const TuneStep&) const = default;
};

// The largest value a field may hold: tune numbers are 16-bit integers.
inline constexpr int kMaxTuneNumber = 32767;

// A field that is missing, or that is not a plain decimal number from 0 to
// kMaxTuneNumber (a sign, a letter or an overflow), makes the line a no-op,
// so that a garbled tune never plays a note nobody wrote.
TuneStep ParseTuneLine(std::string_view line);

// Reads a tune file line by line without holding more than one line: lines
// end with CR LF, LF or a lone CR, are cut to 255 characters, and Ctrl-Z ends
// the text; a leading byte-order mark is skipped. After the last line the next read starts again at the
// first.
class TuneReader {
 public:
  static constexpr std::size_t kMaxLineLength = 255;

  // termination: a request to end stops a long line's reading (the SysOp's
  // Ctrl-C, the BBS's SIGTERM).
  TuneReader(platform::File file, const platform::Termination& termination);

  // The next line of the tune; past the end it wraps to the first line. A
  // file without any line yields empty lines.
  std::string NextLine();
  TuneStep NextStep() { return ParseTuneLine(NextLine()); }
  // The last line handed out was the file's last one.
  bool at_end() const { return at_end_; }

 private:
  // The byte at the read position, or nothing at the end of the text (end of
  // file or Ctrl-Z); NextByte also takes it.
  std::optional<std::uint8_t> PeekByte();
  std::optional<std::uint8_t> NextByte();
  void Rewind();

  platform::File file_;
  const platform::Termination& termination_;
  std::vector<std::uint8_t> buffer_;
  std::size_t buffer_pos_ = 0;
  bool text_ended_ = false;
  bool at_end_ = false;
  bool at_file_start_ = true;  // the next chunk is the file's first
};

}  // namespace vel
