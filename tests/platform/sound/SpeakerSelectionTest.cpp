#include "platform/sound/SpeakerSelection.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

#include "platform/Environment.h"
#include "platform/VirtualClock.h"
#include "platform/sound/WavSpeaker.h"
#include "platform/testing/TempDirectory.h"

namespace vel::platform {
namespace {

TEST(SpeakerSelectionTest, ChoicesThatDoNotDependOnTheMachine) {
  testing::TempDirectory dir;
  struct Case {
    std::string setting;
    bool wav;                  // a WAV writer comes back (else a silent speaker)
    std::string message_part;  // empty: nothing on standard error
  };
  const std::vector<Case> cases = {
      {"none", false, ""},
      {"wav:" + dir.path() + "/tune.wav", true, ""},
      {"wav:", false, "VELMORA_SOUND=wav:"},
      {"wav:" + dir.path() + "/missing/tune.wav", false, "cannot create"},
      {"beeper", false, "VELMORA_SOUND=beeper: unknown output"},
      {"NONE", false, "unknown output"},
      // A setting or path with an escape sequence is shown escaped, never acts on the terminal.
      {"beeper\x1B]0;x\x07", false, "VELMORA_SOUND=beeper\\x1B]0;x\\x07: unknown output"},
      {"wav:" + dir.path() + "/missing\x1B[6n/tune.wav", false, "missing\\x1B[6n/tune.wav: No such file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.setting);
    MapEnvironment env({{"VELMORA_SOUND", c.setting}});
    VirtualClock clock;
    std::string errors;
    std::unique_ptr<Speaker> speaker = MakeSpeakerFromEnvironment(env, clock, errors);
    ASSERT_NE(speaker, nullptr);
    EXPECT_EQ(dynamic_cast<sound::WavSpeaker*>(speaker.get()) != nullptr, c.wav);
    EXPECT_EQ(dynamic_cast<SilentSpeaker*>(speaker.get()) != nullptr, !c.wav);
    const std::string said = errors;
    if (c.message_part.empty()) {
      EXPECT_EQ(said, "");
    } else {
      EXPECT_NE(said.find(c.message_part), std::string::npos) << said;
      EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
  }
}

TEST(SpeakerSelectionTest, AtTheFirstToneTheChoiceIsMadeAndAFailureToldOnce) {
  testing::TempDirectory dir;
  VirtualClock clock;
  const std::string wav = dir.path() + "/tune.wav";
  MapEnvironment wav_env({{"VELMORA_SOUND", "wav:" + wav}});
  std::unique_ptr<Speaker> to_file = MakeSpeakerAtFirstTone(wav_env, clock);
  // Off before any tone must not trigger the choice, or a program that never makes a sound would
  // leave a file behind.
  to_file->Off();
  EXPECT_FALSE(std::filesystem::exists(wav)) << "nothing is opened before a tone is due";
  to_file->Tone(440);
  EXPECT_TRUE(std::filesystem::exists(wav));

  MapEnvironment unknown_env({{"VELMORA_SOUND", std::string("beeper")}});
  std::unique_ptr<Speaker> speaker = MakeSpeakerAtFirstTone(unknown_env, clock);
  std::vector<std::string> told;
  // The handler is set before the first tone, since that is when the failure is discovered.
  speaker->SetNoSoundHandler([&](std::string_view why) { told.emplace_back(why); });
  speaker->Off();
  EXPECT_TRUE(told.empty());
  speaker->Tone(440);
  // The second tone meets the same failed choice, yet the count below stays at one.
  speaker->Tone(880);
  speaker->Off();
  ASSERT_EQ(told.size(), 1u);
  EXPECT_EQ(told[0].find("VELMORA_SOUND=beeper: unknown output"), 0u) << told[0];
  // Unlike the stream output, the handler's text carries no line break.
  EXPECT_EQ(told[0].find('\n'), std::string::npos);
}

// ALSA loads and unloads plugins while PortAudio looks for a device; what
// their start-up allocated must not reach the leak report at the end of a
// sanitizer build's program, whose exit code would then say the program failed.
TEST(SpeakerSelectionTest, TheSoundCardLeavesTheLeakCheckClean) {
#if defined(__SANITIZE_ADDRESS__)
  MapEnvironment env({{"VELMORA_SOUND", std::string("portaudio")}});
  VirtualClock clock;
  std::string errors;
  MakeSpeakerFromEnvironment(env, clock, errors).reset();
  EXPECT_EQ(__lsan_do_recoverable_leak_check(), 0) << errors;
#else
  GTEST_SKIP() << "only a sanitizer build checks for leaks";
#endif
}

}  // namespace
}  // namespace vel::platform
