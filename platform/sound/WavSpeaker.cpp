/*
 * Renders tones into a WAV file by filling in, at each switch, the time since the last one. Tone
 * and Off first call CatchUp, which writes the old frequency's samples up to the clock's present
 * time, and only then change the wave. Create puts a header for zero samples at the front to
 * reserve its place; Finish overwrites it with the true size. A failed write closes the file,
 * after which Tone, Off and Finish leave it alone.
 */
#include "platform/sound/WavSpeaker.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <limits>
#include <vector>

#include "platform/Clock.h"
#include "platform/RunTimeError.h"
#include "platform/SystemCalls.h"
#include "platform/sound/WavFormat.h"

namespace vel::platform::sound {

namespace {

constexpr std::uint64_t kBytesPerSample = 2;
// The data chunk's size field is 32 bits; a longer run stops adding sound.
constexpr std::uint64_t kMaxSamples =
    (std::numeric_limits<std::uint32_t>::max() - kWavHeaderSize) / kBytesPerSample;

}  // namespace

std::unique_ptr<WavSpeaker> WavSpeaker::Create(const std::string& host_path, const Clock& clock,
                                               std::string& why_not) {
  // The speaker is chosen before the host, and its termination, exists; the
  // open never waits (a regular file, O_NONBLOCK), so an interrupted one is
  // simply tried again.
  const int fd = OpenRegularFile(host_path, O_WRONLY | O_CREAT | O_TRUNC, kNoTermination);
  if (fd < 0) {
    why_not =
        "cannot create " + host_path + ": " + (errno == EINVAL ? "not a regular file" : std::strerror(errno));
    return nullptr;
  }
  std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "wb"));
  if (!file) {
    // The unique_ptr holds nothing here, so the descriptor has to be closed by hand, after errno
    // has been read.
    why_not = "cannot create " + host_path + ": " + std::strerror(errno);
    ::close(fd);
    return nullptr;
  }
  std::unique_ptr<WavSpeaker> speaker(new WavSpeaker(std::move(file), host_path, clock));
  speaker->WriteHeader();
  return speaker;
}

WavSpeaker::WavSpeaker(std::unique_ptr<std::FILE, FileCloser> file, std::string host_path, const Clock& clock)
    : file_(std::move(file)),
      host_path_(std::move(host_path)),
      clock_(clock),
      start_ms_(clock.MonotonicMs()) {}

WavSpeaker::~WavSpeaker() {
  try {
    Finish();
  } catch (...) {
    // Nothing more can be saved of a file that no longer takes writes.
  }
}

void WavSpeaker::Tone(int frequency_hz) {
  CatchUp();
  wave_.SetFrequency(frequency_hz);
}

void WavSpeaker::Off() {
  CatchUp();
  wave_.SetFrequency(0);
}

void WavSpeaker::Finish() {
  if (!file_) return;
  CatchUp();
  WriteHeader();
  if (std::fflush(file_.get()) != 0) Fail();
}

void WavSpeaker::CatchUp() {
  if (!file_) return;
  std::int64_t elapsed_ms = clock_.MonotonicMs() - start_ms_;
  if (elapsed_ms <= 0) return;
  // Counted from the start rather than from the last call, so rounding does not add up: 10 ms is
  // 441 samples, where ten separate steps of 1 ms, each cut to 44, would give 440.
  std::uint64_t due = static_cast<std::uint64_t>(elapsed_ms) * kSampleRateHz / 1000;
  if (due > kMaxSamples) due = kMaxSamples;
  std::vector<std::uint8_t> bytes;
  // A long rest is written in pieces, so the buffer stays at 16384 bytes at most.
  constexpr std::uint64_t kChunkSamples = 8192;
  while (samples_written_ < due) {
    std::uint64_t count = std::min(due - samples_written_, kChunkSamples);
    bytes.resize(count * kBytesPerSample);
    for (std::uint64_t i = 0; i < count; ++i) {
      // A full-height sample is 0.25 * 32767 = 8191.75, cut to 8191 (0x1FFF) and stored as FF 1F.
      auto sample = static_cast<std::int16_t>(wave_.Next() * 32767.0f);
      bytes[2 * i] = static_cast<std::uint8_t>(sample & 0xff);
      bytes[2 * i + 1] = static_cast<std::uint8_t>((sample >> 8) & 0xff);
    }
    if (std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) Fail();
    samples_written_ += count;
  }
}

void WavSpeaker::WriteHeader() {
  WavHeader header;
  header.sample_rate_hz = kSampleRateHz;
  header.data_bytes = static_cast<std::uint32_t>(samples_written_ * kBytesPerSample);
  auto bytes = EncodeWavHeader(header);
  // Taken before the seek to the front, so that writing can go on after the last sample. On the
  // first call it is 0, and writing the header itself leaves the position at 44.
  long end = std::ftell(file_.get());
  if (std::fseek(file_.get(), 0, SEEK_SET) != 0 ||
      std::fwrite(bytes.data(), 1, bytes.size(), file_.get()) != bytes.size()) {
    Fail();
  }
  if (end > static_cast<long>(kWavHeaderSize) && std::fseek(file_.get(), end, SEEK_SET) != 0) Fail();
}

void WavSpeaker::Fail() {
  // Read before the file is closed, since closing may change errno.
  std::string reason = std::strerror(errno);
  file_.reset();
  throw RunTimeError(doserr::kDiskWriteError, "cannot write " + host_path_ + ": " + reason);
}

}  // namespace vel::platform::sound
