/*
 * Moves the caller record between the file's bytes and typed fields, with one field list driving
 * both directions. ExitInfoFile holds the open file and a decoded copy: edits to record() reach
 * the disk only through Write, and Reread discards those not yet written.
 */
#include "door/base/ExitInfoRecord.h"

#include <algorithm>

namespace vel::door {

ExitInfoRecord ReadExitInfo(std::span<const std::uint8_t> bytes) {
  ExitInfoRecord record;
  record.raw = record::PadToSize<kExitInfoSize>(bytes);
  record::DecodeRecord<ExitInfoLayout>(std::span<const std::uint8_t, kExitInfoSize>(record.raw), record);
  return record;
}

std::array<std::uint8_t, kExitInfoSize> WriteExitInfoBytes(const ExitInfoRecord& record) {
  // Encoding starts from a copy of the bytes as read, so the gaps between the fields survive.
  auto block = record.raw;
  ExitInfoLayout::Fields([&](std::size_t offset, auto member) {
    using T = typename record::MemberOf<decltype(member)>::Type;
    record::FieldCodec<T>::Encode(
        std::span<std::uint8_t>(block).subspan(offset, record::FieldCodec<T>::kSize), record.*member);
  });
  return block;
}

void ExitInfoFile::Attach(platform::File file) {
  file_.emplace(std::move(file));
  Reread();
}

void ExitInfoFile::Reread() {
  if (!file_) return;
  std::array<std::uint8_t, kExitInfoSize> block{};
  file_->Seek(0);
  const std::size_t got = file_->Read(block);
  // Only the bytes really read are passed on; after a short read the rest of the record becomes
  // zeros.
  record_ = ReadExitInfo(std::span<const std::uint8_t>(block).first(got));
}

void ExitInfoFile::Write() {
  if (!file_) return;
  const auto block = WriteExitInfoBytes(record_);
  file_->Seek(0);
  file_->Write(block);
}

void ExitInfoFile::Close() { file_.reset(); }

}  // namespace vel::door
