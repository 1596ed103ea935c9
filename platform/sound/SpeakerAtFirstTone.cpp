// MakeSpeakerAtFirstTone, the same on every host: the host's own
// MakeSpeakerFromEnvironment, called when the first tone is due.

#include <string>

#include "platform/sound/SpeakerSelection.h"

namespace vel::platform {

namespace {

// Stands in for the real speaker until Tone needs one, then passes calls on to it. The choice is
// made once and kept, even when it is a silent speaker.
class SpeakerChosenAtFirstTone final : public Speaker {
 public:
  SpeakerChosenAtFirstTone(const Environment& env, const Clock& clock) : env_(env), clock_(clock) {}

  void Tone(int frequency_hz) override { Chosen().Tone(frequency_hz); }
  void Off() override {
    // With no tone yet there is nothing to stop, and an Off must not cause the choice.
    if (chosen_ != nullptr) chosen_->Off();
  }
  // Must be set before the first Tone: the line is handed over only while choosing, and dropped
  // when no handler is there.
  void SetNoSoundHandler(NoSoundHandler handler) override { handler_ = std::move(handler); }

 private:
  Speaker& Chosen() {
    if (chosen_ == nullptr) {
      std::string line;
      chosen_ = MakeSpeakerFromEnvironment(env_, clock_, line);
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

}  // namespace vel::platform
