// What the sound output costs while a tune plays: the audio callback renders
// one second of the square wave per second, and the WAV writer lays down the
// same one second as bytes. The time per iteration is the share of one core
// that sound takes.

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "platform/VirtualClock.h"
#include "platform/sound/SquareWave.h"
#include "platform/sound/WavSpeaker.h"
#include "platform/testing/TempDirectory.h"

namespace {

void BM_SquareWaveOneSecondAt48kHz(benchmark::State& state) {
  constexpr int kRate = 48000;
  constexpr int kFramesPerBuffer = 128;
  vel::platform::sound::SquareWave wave(kRate, 0.25f);
  std::vector<float> buffer(kFramesPerBuffer);
  int frequency_hz = 440;
  for (auto _ : state) {
    for (int done = 0; done < kRate; done += kFramesPerBuffer) {
      wave.SetFrequency(frequency_hz);
      for (float& sample : buffer) sample = wave.Next();
      benchmark::DoNotOptimize(buffer.data());
      frequency_hz = frequency_hz == 440 ? 880 : 440;
    }
  }
}
BENCHMARK(BM_SquareWaveOneSecondAt48kHz);

void BM_WavWriterOneSecondOfNotes(benchmark::State& state) {
  vel::platform::testing::TempDirectory dir;
  vel::platform::VirtualClock clock;
  std::string why_not;
  auto speaker = vel::platform::sound::WavSpeaker::Create(dir.path() + "/bench.wav", clock, why_not);
  for (auto _ : state) {
    // Ten notes of 100 ms, as a page tune plays them.
    for (int note = 0; note < 10; ++note) {
      speaker->Tone(note % 2 ? 880 : 440);
      clock.Advance(100);
      speaker->Off();
    }
  }
}
BENCHMARK(BM_WavWriterOneSecondOfNotes);

}  // namespace

BENCHMARK_MAIN();
