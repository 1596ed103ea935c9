#pragma once
// Input handed over in pieces, the way reads from a line arrive: `step`
// bytes at a time, the last piece shorter.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

namespace vel::fuzz {

template <class Take>
void InPieces(std::span<const std::uint8_t> input, std::size_t step, Take&& take) {
  for (std::size_t at = 0; at < input.size(); at += step)
    take(input.subspan(at, std::min(step, input.size() - at)));
}

}  // namespace vel::fuzz
