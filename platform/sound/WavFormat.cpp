/*
 * Converts between a WavHeader and the 44 bytes that open a WAV file. Both directions take each
 * field's offset and size from Field(), so a change to that table moves them together. Numbers are
 * built byte by byte with shifts, which makes the result independent of the host's byte order.
 */
#include "platform/sound/WavFormat.h"

#include <cstring>

namespace vel::platform::sound {

namespace {

using Header = std::array<std::uint8_t, kWavHeaderSize>;

// Lowest byte first, as many as the field holds: 44100 (0xAC44) in the four-byte rate field
// becomes 44 AC 00 00. A two-byte field keeps just the low 16 bits of value.
void Put(Header& bytes, WavField field, std::uint32_t value) {
  FieldPlace place = Field(field);
  for (std::size_t i = 0; i < place.size; ++i)
    bytes[place.offset + i] = static_cast<std::uint8_t>(value >> (8 * i));
}

// The array type takes four-letter literals; the fifth char is the terminating zero, which is not
// copied.
void PutTag(Header& bytes, WavField field, const char (&tag)[5]) {
  std::memcpy(bytes.data() + Field(field).offset, tag, 4);
}

std::uint32_t Get(std::span<const std::uint8_t> bytes, WavField field) {
  FieldPlace place = Field(field);
  std::uint32_t value = 0;
  for (std::size_t i = 0; i < place.size; ++i)
    value |= static_cast<std::uint32_t>(bytes[place.offset + i]) << (8 * i);
  return value;
}

bool HasTag(std::span<const std::uint8_t> bytes, WavField field, const char (&tag)[5]) {
  return std::memcmp(bytes.data() + Field(field).offset, tag, 4) == 0;
}

}  // namespace

std::array<std::uint8_t, kWavHeaderSize> EncodeWavHeader(const WavHeader& header) {
  Header bytes{};
  // Bytes for one sample across the channels: 1 * 16 / 8 = 2, giving a byte rate of 88200 at 44100
  // Hz.
  std::uint32_t block_align = header.channels * header.bits_per_sample / 8u;
  PutTag(bytes, WavField::kRiffTag, "RIFF");
  // Counts what follows this field: the 44 header bytes less the first 8, plus the sound.
  Put(bytes, WavField::kRiffSize, 36 + header.data_bytes);
  PutTag(bytes, WavField::kWaveTag, "WAVE");
  PutTag(bytes, WavField::kFmtTag, "fmt ");
  Put(bytes, WavField::kFmtSize, 16);
  Put(bytes, WavField::kFormat, 1);
  Put(bytes, WavField::kChannels, header.channels);
  Put(bytes, WavField::kSampleRate, header.sample_rate_hz);
  Put(bytes, WavField::kByteRate, header.sample_rate_hz * block_align);
  Put(bytes, WavField::kBlockAlign, block_align);
  Put(bytes, WavField::kBitsPerSample, header.bits_per_sample);
  PutTag(bytes, WavField::kDataTag, "data");
  Put(bytes, WavField::kDataSize, header.data_bytes);
  return bytes;
}

std::optional<WavHeader> DecodeWavHeader(std::span<const std::uint8_t> bytes) {
  // The helpers index without checking, so this test must come first. Bytes past the header are
  // ignored.
  if (bytes.size() < kWavHeaderSize) return std::nullopt;
  if (!HasTag(bytes, WavField::kRiffTag, "RIFF") || !HasTag(bytes, WavField::kWaveTag, "WAVE") ||
      !HasTag(bytes, WavField::kFmtTag, "fmt ") || !HasTag(bytes, WavField::kDataTag, "data") ||
      Get(bytes, WavField::kFmtSize) != 16 || Get(bytes, WavField::kFormat) != 1) {
    return std::nullopt;
  }
  WavHeader header;
  header.channels = static_cast<std::uint16_t>(Get(bytes, WavField::kChannels));
  header.sample_rate_hz = Get(bytes, WavField::kSampleRate);
  header.bits_per_sample = static_cast<std::uint16_t>(Get(bytes, WavField::kBitsPerSample));
  header.data_bytes = Get(bytes, WavField::kDataSize);
  return header;
}

}  // namespace vel::platform::sound
