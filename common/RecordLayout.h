#pragma once
// Byte-exact records of the data files. A record type lists its fields once,
// as (offset, member) pairs in file order, in a Layout struct:
//
//   struct MyLayout {
//     template <class Visit> static constexpr void Fields(Visit&& visit) {
//       visit(0, &MyRecord::headerText);
//       visit(80, &MyRecord::eofMarker);
//     }
//   };
//
// DecodeRecord and EncodeRecord walk that one list, and TilesExactly checks at
// compile time that the fields cover the record without gaps or overlaps.
// Integers are little-endian; a bool is a one-byte flag (any non-zero byte
// reads as YES, writers store 0 or 1).

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

#include "common/PString.h"

namespace vel::record {

template <class T>
struct FieldCodec;

template <>
struct FieldCodec<bool> {
  static constexpr std::size_t kSize = 1;
  static void Decode(std::span<const std::uint8_t> in, bool& value) { value = in[0] != 0; }
  static void Encode(std::span<std::uint8_t> out, bool value) { out[0] = value ? 1 : 0; }
};

template <>
struct FieldCodec<char> {
  static constexpr std::size_t kSize = 1;
  static void Decode(std::span<const std::uint8_t> in, char& value) { value = static_cast<char>(in[0]); }
  static void Encode(std::span<std::uint8_t> out, char value) { out[0] = static_cast<std::uint8_t>(value); }
};

// Little-endian integers of 1, 2 or 4 bytes.
template <class Int>
struct IntegerCodec {
  static constexpr std::size_t kSize = sizeof(Int);
  static void Decode(std::span<const std::uint8_t> in, Int& value) {
    std::uint32_t bits = 0;
    for (std::size_t i = 0; i < kSize; ++i) bits |= static_cast<std::uint32_t>(in[i]) << (8 * i);
    value = static_cast<Int>(bits);
  }
  static void Encode(std::span<std::uint8_t> out, Int value) {
    const auto bits = static_cast<std::uint32_t>(value);
    for (std::size_t i = 0; i < kSize; ++i) out[i] = static_cast<std::uint8_t>(bits >> (8 * i));
  }
};
template <>
struct FieldCodec<std::uint8_t> : IntegerCodec<std::uint8_t> {};
template <>
struct FieldCodec<std::int16_t> : IntegerCodec<std::int16_t> {};
template <>
struct FieldCodec<std::uint16_t> : IntegerCodec<std::uint16_t> {};
template <>
struct FieldCodec<std::int32_t> : IntegerCodec<std::int32_t> {};
template <>
struct FieldCodec<std::uint32_t> : IntegerCodec<std::uint32_t> {};

template <std::size_t N>
struct FieldCodec<PString<N>> {
  static constexpr std::size_t kSize = N + 1;
  static void Decode(std::span<const std::uint8_t> in, PString<N>& value) { value = PString<N>::Decode(in); }
  static void Encode(std::span<std::uint8_t> out, const PString<N>& value) { value.Encode(out); }
};

// N consecutive elements; std::array<char, N> is a text without a length byte.
template <class T, std::size_t N>
struct FieldCodec<std::array<T, N>> {
  static constexpr std::size_t kSize = N * FieldCodec<T>::kSize;
  static void Decode(std::span<const std::uint8_t> in, std::array<T, N>& value) {
    for (std::size_t i = 0; i < N; ++i) FieldCodec<T>::Decode(in.subspan(i * FieldCodec<T>::kSize), value[i]);
  }
  static void Encode(std::span<std::uint8_t> out, const std::array<T, N>& value) {
    for (std::size_t i = 0; i < N; ++i)
      FieldCodec<T>::Encode(out.subspan(i * FieldCodec<T>::kSize), value[i]);
  }
};

template <class MemberPointer>
struct MemberOf;
template <class Record, class T>
struct MemberOf<T Record::*> {
  using Type = T;
};

template <class Layout, std::size_t Size>
constexpr bool TilesExactly() {
  std::size_t next = 0;
  bool contiguous = true;
  Layout::Fields([&](std::size_t offset, auto member) {
    using T = typename MemberOf<decltype(member)>::Type;
    if (offset != next) contiguous = false;
    next = offset + FieldCodec<T>::kSize;
  });
  return contiguous && next == Size;
}

// Reads a record from exactly Size bytes.
template <class Layout, class Record, std::size_t Size>
void DecodeRecord(std::span<const std::uint8_t, Size> bytes, Record& record) {
  Layout::Fields([&](std::size_t offset, auto member) {
    using T = typename MemberOf<decltype(member)>::Type;
    FieldCodec<T>::Decode(bytes.subspan(offset, FieldCodec<T>::kSize), record.*member);
  });
}

// Bytes no field claims, and string bytes beyond a length, stay 0.
template <class Layout, class Record, std::size_t Size>
std::array<std::uint8_t, Size> EncodeRecord(const Record& record) {
  std::array<std::uint8_t, Size> bytes{};
  Layout::Fields([&](std::size_t offset, auto member) {
    using T = typename MemberOf<decltype(member)>::Type;
    FieldCodec<T>::Encode(std::span<std::uint8_t>(bytes).subspan(offset, FieldCodec<T>::kSize),
                          record.*member);
  });
  return bytes;
}

// A short input (a file that ends early) reads as if the missing bytes were 0.
template <std::size_t Size>
std::array<std::uint8_t, Size> PadToSize(std::span<const std::uint8_t> bytes) {
  std::array<std::uint8_t, Size> padded{};
  const std::size_t n = bytes.size() < Size ? bytes.size() : Size;
  for (std::size_t i = 0; i < n; ++i) padded[i] = bytes[i];
  return padded;
}

// An identification text: cut to N characters and padded with spaces.
template <std::size_t N>
std::array<char, N> PaddedText(std::string_view text) {
  std::array<char, N> out{};
  out.fill(' ');
  for (std::size_t i = 0; i < N && i < text.size(); ++i) out[i] = text[i];
  return out;
}

}  // namespace vel::record
