#include "platform/sound/SpeakerSelection.h"

#include <sstream>
#include <string>

#include "platform/Environment.h"
#include "platform/sound/PcSpeakerDevice.h"
#include "platform/sound/PortAudioSpeaker.h"
#include "platform/sound/WavSpeaker.h"
#include "platform/terminal/TerminalText.h"

namespace vel::platform {

namespace {

constexpr std::string_view kWavPrefix = "wav:";

// The setting and the system's reasons (a path among them) are outside text.
void Say(std::ostream& errors, const std::string& text) {
  errors << terminal::Utf8TerminalText(text) << std::endl;
}

std::unique_ptr<Speaker> Silent(std::ostream& errors, const std::string& setting, const std::string& why_not) {
  Say(errors, std::string(kSoundVariable) + "=" + setting + ": " + why_not + "; playing without sound.");
  return std::make_unique<SilentSpeaker>();
}

class SpeakerChosenAtFirstTone final : public Speaker {
 public:
  SpeakerChosenAtFirstTone(const Environment& env, const Clock& clock) : env_(env), clock_(clock) {}

  void Tone(int frequency_hz) override { Chosen().Tone(frequency_hz); }
  void Off() override {
    if (chosen_ != nullptr) chosen_->Off();
  }
  void SetNoSoundHandler(NoSoundHandler handler) override { handler_ = std::move(handler); }

 private:
  Speaker& Chosen() {
    if (chosen_ == nullptr) {
      std::ostringstream why;
      chosen_ = MakeSpeakerFromEnvironment(env_, clock_, why);
      std::string line = why.str();
      while (!line.empty() && (line.back() == '\n' || line.back() == '\r')) line.pop_back();
      if (!line.empty() && handler_) handler_(line);
    }
    return *chosen_;
  }

  const Environment& env_;
  const Clock& clock_;
  std::unique_ptr<Speaker> chosen_;
  NoSoundHandler handler_;
};

}  // namespace

std::unique_ptr<Speaker> MakeSpeakerAtFirstTone(const Environment& env, const Clock& clock) {
  return std::make_unique<SpeakerChosenAtFirstTone>(env, clock);
}

std::unique_ptr<Speaker> MakeSpeakerFromEnvironment(const Environment& env, const Clock& clock, std::ostream& errors) {
  std::string setting = env.Get(kSoundVariable).value_or("");
  std::string why_not;
  if (setting.empty() || setting == "auto") {
    std::string why_no_speaker;
    if (auto speaker = sound::PcSpeakerDevice::Open(why_no_speaker)) return speaker;
    if (auto speaker = sound::PortAudioSpeaker::Open(why_not)) return speaker;
    Say(errors, "No sound output: " + why_no_speaker + ", " + why_not + ". Set " +
                    std::string(kSoundVariable) + " to pcspkr, portaudio, wav:FILE or none to choose one.");
    return std::make_unique<SilentSpeaker>();
  }
  if (setting == "none") return std::make_unique<SilentSpeaker>();
  if (setting == "pcspkr") {
    if (auto speaker = sound::PcSpeakerDevice::Open(why_not)) return speaker;
    return Silent(errors, setting, why_not);
  }
  if (setting == "portaudio") {
    if (auto speaker = sound::PortAudioSpeaker::Open(why_not)) return speaker;
    return Silent(errors, setting, why_not);
  }
  if (setting.starts_with(kWavPrefix)) {
    std::string path = setting.substr(kWavPrefix.size());
    if (path.empty()) return Silent(errors, setting, "no file named after \"wav:\"");
    if (auto speaker = sound::WavSpeaker::Create(path, clock, why_not)) return speaker;
    return Silent(errors, setting, why_not);
  }
  return Silent(errors, setting, "unknown output (choose auto, pcspkr, portaudio, wav:FILE or none)");
}

}  // namespace vel::platform
