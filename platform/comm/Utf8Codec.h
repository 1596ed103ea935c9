#pragma once
// For a caller whose terminal speaks UTF-8: the door's code page 437 bytes
// go out as the characters the PC showed for them, and what the caller
// types comes back as code page 437 ("?" where the code page has no such
// character). Control codes and ASCII pass unchanged, so escape sequences
// are untouched.

#include <cstdint>
#include <span>
#include <string>

namespace vel::platform::comm {

class Utf8Codec {
 public:
  // Incomplete sequences wait for their next bytes.
  void Decode(std::span<const std::uint8_t> utf8, std::string& cp437);
  void Encode(std::span<const std::uint8_t> cp437, std::string& utf8);

 private:
  void Finish(char32_t code_point, std::string& cp437);

  char32_t code_point_ = 0;
  int pending_ = 0;       // continuation bytes still expected
  char32_t minimum_ = 0;  // smallest code point the sequence may give (no overlong forms)
};

}  // namespace vel::platform::comm
