#pragma once
// The real host's consoles: the door's console endpoint, once it listens,
// shows the host's screen, types into the host's keyboard and sounds the
// host's tones; ConsoleToneSpeaker passes every tone to the consoles as well
// as to the door's own speaker.

#include <memory>
#include <string>
#include <utility>

#include "platform/Clock.h"
#include "platform/ConsoleService.h"
#include "platform/MergedKeyboard.h"
#include "platform/Screen.h"
#include "platform/Speaker.h"
#include "platform/Termination.h"
#include "platform/console/ConsoleEndpoint.h"

namespace vel::platform::console {

class HostConsoles final : public ConsoleService {
 public:
  HostConsoles(Screen& screen, MergedKeyboard& keyboard, const Clock& clock, const Termination& termination)
      : screen_(screen), keyboard_(keyboard), clock_(clock), termination_(termination) {}
  ~HostConsoles() override;
  HostConsoles(const HostConsoles&) = delete;
  HostConsoles& operator=(const HostConsoles&) = delete;

  ConsoleOpening Listen(const std::string& directory, int node) override;
  void Release() override;
  void SetStatus(int node, const std::string& caller_name, bool page_waiting) override;
  bool CanRunProgram(KeySource console) const override;
  ProcessResult RunProgram(KeySource console, const ChildProgram& program) override;

  void Tone(int frequency_hz);

 private:
  void Close();

  Screen& screen_;
  MergedKeyboard& keyboard_;
  const Clock& clock_;
  const Termination& termination_;
  std::unique_ptr<ConsoleEndpoint> endpoint_;
};

class ConsoleToneSpeaker final : public Speaker {
 public:
  ConsoleToneSpeaker(Speaker& own, HostConsoles& consoles) : own_(own), consoles_(consoles) {}
  void Tone(int frequency_hz) override {
    own_.Tone(frequency_hz);
    consoles_.Tone(frequency_hz);
  }
  void Off() override {
    own_.Off();
    consoles_.Tone(0);
  }
  void SetNoSoundHandler(NoSoundHandler handler) override { own_.SetNoSoundHandler(std::move(handler)); }

 private:
  Speaker& own_;
  HostConsoles& consoles_;
};

}  // namespace vel::platform::console
