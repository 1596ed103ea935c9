// VELMORA_SOUND on Windows: waveOut (auto or waveout), the WAV file, silence,
// and what is said when the choice cannot sound. Whether a sound card is
// there depends on the machine (a headless Wine has none): both outcomes are
// held to what they must do; VELMORA_TEST_SOUND_CARD=1 says a device is
// there (scripts/windows-test.sh gives Wine ALSA's null device), so waveOut
// must open and play.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <future>
#include <string>
#include <tuple>
#include <vector>

#include "platform/Environment.h"
#include "platform/VirtualClock.h"
#include "platform/sound/SpeakerSelection.h"
#include "platform/sound/WavSpeaker.h"
#include "platform/sound/win32/WaveOutSpeaker.h"
#include "platform/testing/TempDirectory.h"

namespace vel::platform {
namespace {

struct Chosen {
  std::unique_ptr<Speaker> speaker;
  std::string said;
};

Chosen Choose(const std::string& setting, const Clock& clock) {
  MapEnvironment env({{"VELMORA_SOUND", setting}});
  std::string errors;
  Chosen chosen;
  chosen.speaker = MakeSpeakerFromEnvironment(env, clock, errors);
  chosen.said = errors;
  return chosen;
}

TEST(Win32SpeakerSelection, TheFileSilenceAndUnknownOutputs) {
  testing::TempDirectory dir;
  enum class Kind { kWav, kSilent };
  struct Case {
    std::string setting;
    Kind kind;
    std::string message_part;  // empty: nothing said
  };
  const std::vector<Case> cases = {
      {"none", Kind::kSilent, ""},
      {"wav:" + dir.path() + "\\tune.wav", Kind::kWav, ""},
      {"wav:", Kind::kSilent, "VELMORA_SOUND=wav:: no file named"},
      {"wav:" + dir.path() + "\\missing\\tune.wav", Kind::kSilent, "missing"},
      // Linux's outputs are no Windows output: the SysOp is told which are.
      {"pcspkr", Kind::kSilent,
       "VELMORA_SOUND=pcspkr: unknown output (choose auto, waveout, wav:FILE or none)"},
      {"portaudio", Kind::kSilent, "VELMORA_SOUND=portaudio: unknown output"},
      {"beeper\x1B]0;x\x07", Kind::kSilent, "VELMORA_SOUND=beeper\\x1B]0;x\\x07: unknown output"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    VirtualClock clock;
    const Chosen chosen = Choose(c.setting, clock);
    ASSERT_NE(chosen.speaker, nullptr);
    EXPECT_EQ(dynamic_cast<sound::WavSpeaker*>(chosen.speaker.get()) != nullptr, c.kind == Kind::kWav);
    EXPECT_EQ(dynamic_cast<SilentSpeaker*>(chosen.speaker.get()) != nullptr, c.kind == Kind::kSilent);
    if (c.message_part.empty()) {
      EXPECT_EQ(chosen.said, "");
    } else {
      EXPECT_NE(chosen.said.find(c.message_part), std::string::npos) << chosen.said;
      EXPECT_EQ(std::count(chosen.said.begin(), chosen.said.end(), '\n'), 1) << chosen.said;
    }
  }
}

// The sound card: a waveOut speaker that plays and stops, or, where no
// device opens, silence with one line saying why and what else to choose.
// Either way the choice, a few notes and the end come back at once: a
// machine without sound never holds a page up.
TEST(Win32SpeakerSelection, TheSoundCardPlaysOrFallsBackToSilenceWithoutWaiting) {
  const bool card_there = ProcessEnvironment().Get("VELMORA_TEST_SOUND_CARD").value_or("") == "1";
  for (const std::string setting : {"", "auto", "waveout"}) {
    SCOPED_TRACE("VELMORA_SOUND=" + setting);
    auto run = std::async(std::launch::async, [setting] {
      VirtualClock clock;
      Chosen chosen = Choose(setting, clock);
      if (chosen.speaker != nullptr) {
        chosen.speaker->Tone(440);
        chosen.speaker->Tone(880);
        chosen.speaker->Off();
      }
      const bool wave_out = dynamic_cast<sound::WaveOutSpeaker*>(chosen.speaker.get()) != nullptr;
      const bool silent = dynamic_cast<SilentSpeaker*>(chosen.speaker.get()) != nullptr;
      chosen.speaker.reset();
      return std::make_tuple(wave_out, silent, chosen.said);
    });
    ASSERT_EQ(run.wait_for(std::chrono::seconds(30)), std::future_status::ready)
        << "the sound card's choice hangs";
    const auto [wave_out, silent, said] = run.get();
    EXPECT_NE(wave_out, silent);
    if (card_there) {
      EXPECT_TRUE(wave_out) << said;
    }
    if (wave_out) {
      EXPECT_EQ(said, "");
      continue;
    }
    const std::string expected =
        setting == "waveout" ? "VELMORA_SOUND=waveout: waveOut" : "No sound output: waveOut";
    EXPECT_EQ(said.find(expected), 0u) << said;
    if (setting != "waveout") {
      EXPECT_NE(said.find("to waveout, wav:FILE or none"), std::string::npos) << said;
    }
    EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
  }
}

}  // namespace
}  // namespace vel::platform
