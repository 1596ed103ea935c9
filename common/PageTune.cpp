#include "common/PageTune.h"

#include "common/AsciiText.h"

namespace vel {

namespace {

constexpr std::uint8_t kCtrlZ = 26;
constexpr std::size_t kReadChunk = 4096;

// Plain decimal digits only; anything else, or a value above kMaxTuneNumber, is not a number.
std::optional<int> ParseField(std::string_view text) {
  if (text.empty()) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (c < '0' || c > '9') return std::nullopt;
    value = value * 10 + (c - '0');
    if (value > kMaxTuneNumber) return std::nullopt;
  }
  return value;
}

// Splits off the text up to the next space (or the end) and steps over that space.
std::string_view NextWord(std::string_view& rest) {
  std::size_t space = rest.find(' ');
  std::string_view word = rest.substr(0, space);
  rest = space == std::string_view::npos ? std::string_view{} : rest.substr(space + 1);
  return word;
}

}  // namespace

TuneStep ParseTuneLine(std::string_view line) {
  std::string squeezed;
  squeezed.reserve(line.size());
  for (char c : line) {
    if (c == ' ' && !squeezed.empty() && squeezed.back() == ' ') continue;
    squeezed.push_back(c);
  }
  std::string_view rest = squeezed;
  if (!rest.empty() && rest.front() == ' ') rest.remove_prefix(1);

  const std::string command = UpperCaseAscii(NextWord(rest));
  TuneStep step;
  if (command == "TONE") {
    std::optional<int> frequency = ParseField(NextWord(rest));
    std::optional<int> duration = ParseField(NextWord(rest));
    if (frequency && duration) {
      step = {TuneCommand::kTone, *frequency, *duration};
    }
  } else if (command == "WAIT") {
    if (std::optional<int> duration = ParseField(NextWord(rest))) {
      step = {TuneCommand::kWait, 0, *duration};
    }
  }
  return step;
}

TuneReader::TuneReader(platform::File file, const platform::Termination& termination)
    : file_(std::move(file)), termination_(termination) {}

std::optional<std::uint8_t> TuneReader::PeekByte() {
  if (text_ended_) return std::nullopt;
  if (buffer_pos_ == buffer_.size()) {
    // A long file without line ends is read to its end for one line; a
    // termination request ends the text there instead.
    if (termination_.Requested()) {
      text_ended_ = true;
      return std::nullopt;
    }
    buffer_.resize(kReadChunk);
    buffer_.resize(file_.Read(buffer_));
    buffer_pos_ = 0;
    if (at_file_start_ && platform::StartsWithByteOrderMark(buffer_)) {
      buffer_.erase(buffer_.begin(), buffer_.begin() + platform::kUtf8ByteOrderMark.size());
    }
    at_file_start_ = false;
  }
  if (buffer_.empty() || buffer_[buffer_pos_] == kCtrlZ) {
    text_ended_ = true;
    return std::nullopt;
  }
  return buffer_[buffer_pos_];
}

std::optional<std::uint8_t> TuneReader::NextByte() {
  std::optional<std::uint8_t> byte = PeekByte();
  if (byte) ++buffer_pos_;
  return byte;
}

void TuneReader::Rewind() {
  file_.Seek(0);
  buffer_.clear();
  buffer_pos_ = 0;
  text_ended_ = false;
  at_end_ = false;
  at_file_start_ = true;
}

std::string TuneReader::NextLine() {
  if (at_end_) Rewind();
  std::string line;
  while (std::optional<std::uint8_t> byte = NextByte()) {
    if (*byte == '\n') break;
    if (*byte == '\r') {
      if (PeekByte() == '\n') ++buffer_pos_;
      break;
    }
    if (line.size() < kMaxLineLength) line.push_back(static_cast<char>(*byte));
  }
  // A final line end closes the last line rather than opening an empty one.
  at_end_ = !PeekByte();
  return line;
}

}  // namespace vel
