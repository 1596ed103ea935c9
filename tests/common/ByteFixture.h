#pragma once
// Builds record fixtures byte by byte at the offsets of a file layout, so that
// a round-trip test does not lean on the writer under test.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace vel::testing {

using Bytes = std::vector<std::uint8_t>;

inline void PutText(Bytes& b, std::size_t offset, std::string_view text) {
  for (std::size_t i = 0; i < text.size(); ++i) b.at(offset + i) = static_cast<std::uint8_t>(text[i]);
}
// A length-prefixed string.
inline void PutString(Bytes& b, std::size_t offset, std::string_view text) {
  b.at(offset) = static_cast<std::uint8_t>(text.size());
  PutText(b, offset + 1, text);
}
inline void PutLittleEndian(Bytes& b, std::size_t offset, std::uint32_t value, std::size_t size) {
  for (std::size_t i = 0; i < size; ++i) b.at(offset + i) = static_cast<std::uint8_t>(value >> (8 * i));
}
inline void PutInt16(Bytes& b, std::size_t offset, int value) {
  PutLittleEndian(b, offset, static_cast<std::uint32_t>(value), 2);
}
inline std::string PaddedTo80(std::string text) {
  text.resize(80, ' ');
  return text;
}
template <class Array>
Bytes AsBytes(const Array& a) {
  return Bytes(a.begin(), a.end());
}

}  // namespace vel::testing
