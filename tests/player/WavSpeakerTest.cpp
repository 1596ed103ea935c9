/*
 * Plays short tunes into a WAV file on a virtual clock and measures the samples that land there,
 * and checks the WAV header coding against bytes set by hand. Record writes a tune, plays it
 * through once, finishes the file and reads its samples back. Segments cuts these into stretches
 * of sound and silence, which ExpectSegments compares with the lengths and frequencies the tune
 * asks for. The speaker and the playing code share one clock, so lengths come from virtual time,
 * not from real waiting.
 */
#include "platform/sound/WavSpeaker.h"

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <vector>

#include "common/PageTune.h"
#include "common/TuneStepper.h"
#include "platform/Environment.h"
#include "platform/Files.h"
#include "platform/VirtualClock.h"
#include "platform/sound/WavFormat.h"
#include "platform/testing/TempDirectory.h"
#include "player/VelPlay.h"
#include "tests/support/FileContents.h"

namespace vel {
namespace {

using platform::sound::Field;
using platform::sound::WavField;
using platform::sound::WavHeader;

// A stretch of the recording: sound (with its zero crossings) or silence.
struct Segment {
  bool sounding = false;
  std::size_t samples = 0;
  std::size_t crossings = 0;
};

// Only a sample of exactly 0 counts as silence, so a wave that touched 0 on its way between signs
// would be split here. No samples give no segments.
std::vector<Segment> Segments(const std::vector<std::int16_t>& samples) {
  std::vector<Segment> segments;
  for (std::size_t i = 0; i < samples.size(); ++i) {
    bool sounding = samples[i] != 0;
    if (segments.empty() || segments.back().sounding != sounding) segments.push_back({sounding, 0, 0});
    Segment& s = segments.back();
    // The check for s.samples > 0 keeps the first sample of a stretch from being compared with the
    // one before it, which is silence or does not exist.
    if (sounding && s.samples > 0 && (samples[i] > 0) != (samples[i - 1] > 0)) ++s.crossings;
    ++s.samples;
  }
  return segments;
}

struct ExpectedSegment {
  bool sounding;
  // Milliseconds, whereas tune lines count hundredths of a second: TONE 440 25 is 250 here.
  int length_ms;
  int frequency_hz;  // 0: not measured
};

// Each stretch has its length to the sample, and its frequency within 1 %.
void ExpectSegments(const std::vector<Segment>& segments, const std::vector<ExpectedSegment>& expected) {
  constexpr double kRate = platform::sound::WavSpeaker::kSampleRateHz;
  // Further segments pass unnoticed, so callers assert the exact count first.
  ASSERT_GE(segments.size(), expected.size());
  for (std::size_t i = 0; i < expected.size(); ++i) {
    SCOPED_TRACE("segment " + std::to_string(i));
    EXPECT_EQ(segments[i].sounding, expected[i].sounding);
    EXPECT_NEAR(segments[i].samples, expected[i].length_ms * kRate / 1000.0, 1.0);
    if (expected[i].frequency_hz > 0) {
      // A period crosses zero twice: 440 Hz for 250 ms gives about 220 crossings, and 220 / 2 /
      // 0.25 is 440.
      double measured_hz = segments[i].crossings / 2.0 / (segments[i].samples / kRate);
      EXPECT_NEAR(measured_hz, expected[i].frequency_hz, expected[i].frequency_hz * 0.01);
    }
  }
}

TEST(WavFormatTest, HeaderRoundTripsAgainstTheFieldTable) {
  std::array<std::uint8_t, platform::sound::kWavHeaderSize> fixture{};
  // Numbers go in low byte first: 1036 (0x040C) is stored as 0C 04 00 00.
  auto put = [&](WavField field, std::uint32_t value) {
    for (std::size_t i = 0; i < Field(field).size; ++i)
      fixture[Field(field).offset + i] = (value >> (8 * i)) & 0xff;
  };
  auto tag = [&](WavField field, const char* text) {
    for (std::size_t i = 0; i < 4; ++i) fixture[Field(field).offset + i] = static_cast<std::uint8_t>(text[i]);
  };
  tag(WavField::kRiffTag, "RIFF");
  // The RIFF size leaves out its own tag and size field, hence 36 header bytes plus the data.
  put(WavField::kRiffSize, 36 + 1000);
  tag(WavField::kWaveTag, "WAVE");
  tag(WavField::kFmtTag, "fmt ");
  put(WavField::kFmtSize, 16);
  put(WavField::kFormat, 1);
  put(WavField::kChannels, 1);
  put(WavField::kSampleRate, 44100);
  // 44100 samples a second of one channel at 2 bytes each.
  put(WavField::kByteRate, 88200);
  put(WavField::kBlockAlign, 2);
  put(WavField::kBitsPerSample, 16);
  tag(WavField::kDataTag, "data");
  put(WavField::kDataSize, 1000);

  WavHeader expected{1, 44100, 16, 1000};
  EXPECT_EQ(platform::sound::DecodeWavHeader(fixture), expected);
  EXPECT_EQ(platform::sound::EncodeWavHeader(expected), fixture);

  fixture[Field(WavField::kFormat).offset] = 3;  // floating-point samples: not ours
  EXPECT_EQ(platform::sound::DecodeWavHeader(fixture), std::nullopt);
  EXPECT_EQ(platform::sound::DecodeWavHeader(std::span(fixture).first(20)), std::nullopt);
}

class WavSpeakerTest : public ::testing::Test {
 protected:
  // Plays a tune's lines once into a WAV file, as VelPlay does or (on the
  // DOS ticks) as the door's page loop does; returns its samples.
  std::vector<std::int16_t> Record(const std::string& tune_text, TuneTiming timing = TuneTiming::kDelay) {
    std::ofstream(dir_.path() + "/SHORT.VEL", std::ios::binary) << tune_text;
    const platform::NoTermination never;
    TuneReader tune(files_.Open("SHORT.VEL", platform::OpenMode::kRead), never);
    std::string why_not;
    auto speaker = platform::sound::WavSpeaker::Create(wav_path_, clock_, why_not);
    EXPECT_NE(speaker, nullptr) << why_not;
    TuneStepper stepper(*speaker, clock_, timing);
    // The end is tested after the step, so the last line is still played and the tune does not
    // start over.
    do {
      if (timing == TuneTiming::kDelay) {
        PlayTuneStep(tune.NextStep(), *speaker, clock_, never);
      } else {
        stepper.Start(tune.NextStep());
        // While a step is unfinished the clock jumps straight to the stepper's next deadline;
        // without that jump virtual time would stand still and the loop would not end.
        while (!stepper.Advance(clock_.MonotonicMs()))
          clock_.Advance(*stepper.deadline_ms() - clock_.MonotonicMs());
      }
    } while (!tune.at_end());
    // The speaker lives until this method returns, so the file has to be completed here, before it
    // is read back.
    speaker->Finish();

    std::vector<std::uint8_t> bytes = platform::testing::ReadFileBytes(wav_path_);
    std::optional<WavHeader> header = platform::sound::DecodeWavHeader(bytes);
    EXPECT_TRUE(header.has_value());
    if (!header) return {};
    EXPECT_EQ(header->channels, 1);
    EXPECT_EQ(header->sample_rate_hz, static_cast<std::uint32_t>(kRate));
    EXPECT_EQ(header->bits_per_sample, 16);
    EXPECT_EQ(header->data_bytes, bytes.size() - platform::sound::kWavHeaderSize);
    std::vector<std::int16_t> samples;
    // Samples are 16 bits, low byte first; the cast restores the sign, so bytes 00 80 become
    // -32768.
    for (std::size_t i = platform::sound::kWavHeaderSize; i + 1 < bytes.size(); i += 2) {
      samples.push_back(static_cast<std::int16_t>(bytes[i] | (bytes[i + 1] << 8)));
    }
    return samples;
  }

  static constexpr int kRate = platform::sound::WavSpeaker::kSampleRateHz;
  platform::testing::TempDirectory dir_;
  platform::MapEnvironment env_;
  // Members are initialised in the order they are declared, so dir_ and env_ must stay above this
  // one, and dir_ above wav_path_.
  platform::FileSystem files_{dir_.path(), env_, platform::kNoTermination};
  platform::VirtualClock clock_;
  std::string wav_path_ = dir_.path() + "/out.wav";
};

TEST_F(WavSpeakerTest, NotesAndRestsHaveTheirFrequenciesAndLengths) {
  std::vector<std::int16_t> samples =
      Record("TONE 440 25\r\nWAIT 10\r\nREM no time\r\nTONE 1000 12\r\nTONE 2000 3\r\nWAIT 5\r\n");
  std::vector<Segment> segments = Segments(samples);
  // The two last notes join without a gap, so they are one sounding stretch; split it by the tune's lengths.
  ASSERT_EQ(segments.size(), 4u);

  // The third stretch is 120 ms + 30 ms; its two pitches are measured separately below.
  ExpectSegments(segments, {{true, 250, 440}, {false, 100, 0}, {true, 150, 0}, {false, 50, 0}});

  // Inside the joined stretch: 120 ms at 1000 Hz, then 30 ms at 2000 Hz, with no silent sample between.
  std::size_t joined_start = segments[0].samples + segments[1].samples;
  // Starts at the second sample, so a sign change on the border between two notes is not counted
  // for either.
  auto crossings_in = [&](std::size_t from, std::size_t count) {
    std::size_t n = 0;
    for (std::size_t i = from + 1; i < from + count; ++i) n += (samples[i] > 0) != (samples[i - 1] > 0);
    return n;
  };
  std::size_t first_note = 120 * kRate / 1000;
  EXPECT_NEAR(crossings_in(joined_start, first_note) / 2.0 / 0.120, 1000, 10);
  // One crossing more or less shifts the result by 1 / 2 / 0.030, about 17 Hz, so this short note
  // gets a wider tolerance.
  EXPECT_NEAR(crossings_in(joined_start + first_note, 30 * kRate / 1000) / 2.0 / 0.030, 2000, 40);
}

TEST_F(WavSpeakerTest, ToneZeroAndUnplayableFrequenciesAreRests) {
  std::vector<std::int16_t> samples = Record("TONE 0 10\r\nTONE 30000 10\r\n");
  std::vector<Segment> segments = Segments(samples);
  // Both lines become silence, and together they form one stretch of 200 ms.
  ASSERT_EQ(segments.size(), 1u);
  EXPECT_FALSE(segments[0].sounding);
  EXPECT_NEAR(segments[0].samples, 0.2 * kRate, 1.0);
}

// The page loop's lengths are whole PC clock ticks from noon, where the
// virtual clock starts on a tick: 20, 10 and 2 ticks of 54.925 ms.
TEST_F(WavSpeakerTest, ThePageLoopsNotesLastWholeClockTicks) {
  std::vector<Segment> segments =
      Segments(Record("TONE 440 100\r\nWAIT 50\r\nTONE 880 10\r\n", TuneTiming::kDosTicks));
  ASSERT_EQ(segments.size(), 3u);
  // The ends are rounded, not the single lengths: 20, 30 and 32 ticks from the start are about
  // 1099, 1648 and 1758 ms, and each length is the difference of two ends.
  ExpectSegments(segments, {{true, 1099, 440}, {false, 1648 - 1099, 0}, {true, 1758 - 1648, 880}});
}

}  // namespace
}  // namespace vel
