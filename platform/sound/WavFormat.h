#pragma once
// The header of a canonical WAV file (RIFF, one "fmt " chunk for 16-bit PCM,
// then the "data" chunk). The writer and the reader both go through Field().

#include <array>
#include <cstdint>
#include <optional>
#include <span>

namespace vel::platform::sound {

struct WavHeader {
  std::uint16_t channels = 1;
  std::uint32_t sample_rate_hz = 44100;
  std::uint16_t bits_per_sample = 16;
  std::uint32_t data_bytes = 0;
  bool operator==(const WavHeader&) const = default;
};

inline constexpr std::size_t kWavHeaderSize = 44;

// Offsets and sizes of the header's fields, all little-endian.
enum class WavField {
  kRiffTag,        // 0, 4: "RIFF"
  kRiffSize,       // 4, 4: 36 + data bytes
  kWaveTag,        // 8, 4: "WAVE"
  kFmtTag,         // 12, 4: "fmt "
  kFmtSize,        // 16, 4: 16
  kFormat,         // 20, 2: 1 = PCM
  kChannels,       // 22, 2
  kSampleRate,     // 24, 4
  kByteRate,       // 28, 4: rate * block align
  kBlockAlign,     // 32, 2: channels * bits / 8
  kBitsPerSample,  // 34, 2
  kDataTag,        // 36, 4: "data"
  kDataSize,       // 40, 4
};

struct FieldPlace {
  std::size_t offset;
  std::size_t size;
};

constexpr FieldPlace Field(WavField field) {
  constexpr std::array<FieldPlace, 13> kPlaces = {{
      {0, 4},
      {4, 4},
      {8, 4},
      {12, 4},
      {16, 4},
      {20, 2},
      {22, 2},
      {24, 4},
      {28, 4},
      {32, 2},
      {34, 2},
      {36, 4},
      {40, 4},
  }};
  return kPlaces[static_cast<std::size_t>(field)];
}

std::array<std::uint8_t, kWavHeaderSize> EncodeWavHeader(const WavHeader& header);
// Nothing when the bytes are not a header this writer would produce (PCM, "fmt " of 16 bytes).
std::optional<WavHeader> DecodeWavHeader(std::span<const std::uint8_t> bytes);

}  // namespace vel::platform::sound
