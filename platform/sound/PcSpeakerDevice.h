#pragma once
// The machine's own PC speaker, through the Linux input device that the
// pcspkr driver offers (/dev/input/by-path/*-event-spkr). The kernel drives
// the timer chip, so a tone sounds until it is switched off, as on a PC.

#include <memory>
#include <string>

#include "platform/Speaker.h"

namespace vel::platform::sound {

class PcSpeakerDevice final : public Speaker {
 public:
  // Nothing when no speaker device exists or none may be written, with the reason in why_not.
  static std::unique_ptr<PcSpeakerDevice> Open(std::string& why_not);
  ~PcSpeakerDevice() override;
  PcSpeakerDevice(const PcSpeakerDevice&) = delete;
  PcSpeakerDevice& operator=(const PcSpeakerDevice&) = delete;

  void Tone(int frequency_hz) override;
  void Off() override;

 private:
  explicit PcSpeakerDevice(int fd) : fd_(fd) {}
  void Send(int frequency_hz);

  int fd_;
};

}  // namespace vel::platform::sound
