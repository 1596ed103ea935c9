#include "msgbase/MessageTextReader.h"

namespace vel::msgbase {
namespace {

constexpr std::uint8_t kCr = 13;
constexpr std::uint8_t kLf = 10;
constexpr std::uint8_t kCtrlZ = 26;

}  // namespace

std::optional<std::string> MessageTextReader::NextLine() {
  std::string line;
  while (true) {
    if (position_ == length_) {
      if (exhausted_) break;
      length_ = file_.Read(buffer_);
      position_ = 0;
      // An editor that saves as UTF-8 may put a byte-order mark first.
      if (at_file_start_ && platform::StartsWithByteOrderMark(std::span(buffer_.data(), length_))) {
        position_ = platform::kUtf8ByteOrderMark.size();
      }
      at_file_start_ = false;
      exhausted_ = length_ == 0;
      // The mark may be all the buffer holds: the position is checked again.
      continue;
    }
    const std::uint8_t ch = buffer_[position_];
    if (ch == kCtrlZ) {
      ++position_;
      continue;
    }
    const bool after_cr = after_cr_;
    after_cr_ = false;
    if (ch == kCr || ch == kLf) {
      ++position_;
      after_cr_ = ch == kCr;
      if (ch == kLf && after_cr) continue;
      return line;
    }
    if (line.size() == kMaxLine) return line;
    line += static_cast<char>(ch);
    ++position_;
  }
  // Only an unfinished line that holds characters counts at the end.
  if (line.empty()) return std::nullopt;
  return line;
}

}  // namespace vel::msgbase
