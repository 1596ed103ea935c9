#pragma once
// Reads a message text file left by the external editor, line by line: a CR
// ends a line, Ctrl-Z and the LF of a CR LF pair are ignored, a line longer
// than 255 characters is cut after every 255th character, and a last line
// without CR counts. A lone LF also ends a line: editors on this host may
// write LF-only text, which would otherwise run together into one line. A
// leading UTF-8 byte-order mark is skipped.

#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "platform/Files.h"

namespace vel::msgbase {

class MessageTextReader {
 public:
  static constexpr std::size_t kMaxLine = 255;
  static constexpr std::size_t kBufferSize = 1024;

  explicit MessageTextReader(platform::File& file) : file_(file) {}
  // The next line without its CR; nothing when the file is exhausted.
  std::optional<std::string> NextLine();

 private:
  platform::File& file_;
  std::array<std::uint8_t, kBufferSize> buffer_{};
  std::size_t position_ = 0;
  std::size_t length_ = 0;
  bool exhausted_ = false;
  bool after_cr_ = false;
  bool at_file_start_ = true;
};

}  // namespace vel::msgbase
