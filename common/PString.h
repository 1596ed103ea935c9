#pragma once
// The length-prefixed string of the data files: at most N characters, stored
// in N + 1 bytes (a length byte, then the characters). A value longer than N
// is cut to N characters.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace vel {

template <std::size_t N>
class PString {
  static_assert(N >= 1 && N <= 255);

 public:
  static constexpr std::size_t kCapacity = N;
  static constexpr std::size_t kStoredSize = N + 1;

  PString() = default;
  PString(std::string_view text) { assign(text); }  // NOLINT: implicit by design
  PString& operator=(std::string_view text) {
    assign(text);
    return *this;
  }

  void assign(std::string_view text) { value_.assign(text.substr(0, std::min(text.size(), N))); }
  const std::string& str() const { return value_; }
  operator std::string_view() const { return value_; }  // NOLINT
  std::size_t size() const { return value_.size(); }
  bool empty() const { return value_.empty(); }
  bool operator==(const PString&) const = default;
  bool operator==(std::string_view other) const { return value_ == other; }

  // Decodes N + 1 stored bytes; a length byte above N is read as N, so a
  // garbled record never reads past its field.
  static PString Decode(std::span<const std::uint8_t> field) {
    PString s;
    if (field.empty()) return s;
    const std::size_t length = std::min<std::size_t>({field[0], N, field.size() - 1});
    s.value_.assign(reinterpret_cast<const char*>(field.data() + 1), length);
    return s;
  }
  // Encodes into N + 1 bytes; bytes beyond the length are left as they are.
  void Encode(std::span<std::uint8_t> field) const {
    if (field.size() < kStoredSize) return;
    field[0] = static_cast<std::uint8_t>(value_.size());
    std::copy(value_.begin(), value_.end(), field.begin() + 1);
  }

 private:
  std::string value_;
};

}  // namespace vel
