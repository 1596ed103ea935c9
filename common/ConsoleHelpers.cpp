/*
 * Writes text to the local console coloured by character class and sounds a short rising bleep,
 * using only the screen, speaker and clock passed in; no state outlives a call.
 */
#include "common/ConsoleHelpers.h"

#include "common/CharClass.h"
#include "common/ConfigRecord.h"

namespace vel {

namespace {
constexpr int kBleepFirstHz = 4000;
constexpr int kBleepStepHz = 250;
constexpr int kBleepTones = 5;
constexpr std::int64_t kBleepToneMs = 5;
}  // namespace

void SetBlink(platform::Screen& screen, bool on) { screen.SetBlink(on); }

void SayLine(platform::Screen& screen, std::string_view text) {
  WriteClassColoured(screen, text);
  screen.Write("\r\n");
}

void WriteClassColoured(platform::Screen& screen, std::string_view text) {
  CharClass previous = CharClass::kNone;
  for (char c : text) {
    const auto ch = static_cast<std::uint8_t>(c);
    const CharClass cls = CharClassOf(ch);
    // A character without a class takes the current colour and leaves previous alone, so two
    // characters of one class on either side of it set the colour just once.
    if (cls != CharClass::kNone && cls != previous) {
      screen.TextColor(FixedClassColour(cls));
      previous = cls;
    }
    screen.Write(ch);
  }
}

void Bleep(platform::Speaker& speaker, platform::Clock& clock, const ConfigRecord& config) {
  if (config.disableBleep) return;
  for (int i = 0; i < kBleepTones; ++i) {
    speaker.Tone(kBleepFirstHz + i * kBleepStepHz);
    clock.SleepMs(kBleepToneMs);
  }
  speaker.Off();
}

}  // namespace vel
