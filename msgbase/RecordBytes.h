#pragma once
// Whole records of the message base files, through their layout tables
// (common/RecordLayout.h). Each layout names its record size as kSize.

#include <array>
#include <cstdint>
#include <span>

#include "common/RecordLayout.h"

namespace vel::msgbase {

template <class Layout>
using RecordBytes = std::array<std::uint8_t, Layout::kSize>;

template <class Layout, class Record>
Record DecodeAs(const RecordBytes<Layout>& bytes) {
  static_assert(record::TilesExactly<Layout, Layout::kSize>());
  Record result{};
  record::DecodeRecord<Layout>(std::span<const std::uint8_t, Layout::kSize>(bytes), result);
  return result;
}

template <class Layout, class Record>
RecordBytes<Layout> EncodeAs(const Record& value) {
  static_assert(record::TilesExactly<Layout, Layout::kSize>());
  return record::EncodeRecord<Layout, Record, Layout::kSize>(value);
}

}  // namespace vel::msgbase
