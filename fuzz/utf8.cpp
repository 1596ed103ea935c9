// The UTF-8 codec for callers whose terminal speaks UTF-8. Input: bytes from
// such a caller, cut into reads at the positions the first byte names. The
// decoding must not depend on where the reads were cut, and every code page
// 437 byte must come back from its own encoding (255, drawn as a blank,
// comes back as a space).

#include <cstdint>
#include <cstdlib>
#include <span>
#include <string>

#include "fuzz/Pieces.h"
#include "platform/comm/Utf8Codec.h"

using vel::platform::comm::Utf8Codec;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size == 0) return 0;
  const std::size_t step = static_cast<std::size_t>(data[0] % 8) + 1;
  const std::span<const std::uint8_t> input(data + 1, size - 1);

  Utf8Codec whole;
  std::string at_once;
  whole.Decode(input, at_once);
  Utf8Codec pieces;
  std::string in_steps;
  vel::fuzz::InPieces(input, step, [&](auto piece) { pieces.Decode(piece, in_steps); });
  if (at_once != in_steps) std::abort();

  Utf8Codec out;
  std::string utf8;
  out.Encode(input, utf8);
  Utf8Codec back;
  std::string cp437;
  back.Decode(std::span(reinterpret_cast<const std::uint8_t*>(utf8.data()), utf8.size()), cp437);
  std::string expected(input.begin(), input.end());
  for (char& c : expected) {
    if (static_cast<std::uint8_t>(c) == 0xFF) c = ' ';
  }
  if (cp437 != expected) std::abort();
  return 0;
}
