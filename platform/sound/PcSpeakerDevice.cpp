/*
 * Plays tones by writing sound events to the first input device whose path matches the PC speaker
 * pattern. Open finds the device and hands its descriptor to the object, which owns it until
 * destruction; Tone, Off and the destructor all go through Send, where 0 Hz means silence.
 */
#include "platform/sound/PcSpeakerDevice.h"

#include <fcntl.h>
#include <glob.h>
#include <linux/input.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace vel::platform::sound {

namespace {

constexpr const char* kDevicePattern = "/dev/input/by-path/*-event-spkr";

}  // namespace

std::unique_ptr<PcSpeakerDevice> PcSpeakerDevice::Open(std::string& why_not) {
  glob_t found{};
  if (glob(kDevicePattern, 0, nullptr, &found) != 0 || found.gl_pathc == 0) {
    globfree(&found);
    why_not = std::string("no PC speaker device (") + kDevicePattern + ")";
    return nullptr;
  }
  // Copied because globfree releases the strings in the path list.
  std::string path = found.gl_pathv[0];
  globfree(&found);
  int fd = ::open(path.c_str(), O_WRONLY | O_CLOEXEC | O_NONBLOCK);
  if (fd < 0) {
    why_not = "cannot open " + path + ": " + std::strerror(errno);
    return nullptr;
  }
  return std::unique_ptr<PcSpeakerDevice>(new PcSpeakerDevice(fd));
}

PcSpeakerDevice::~PcSpeakerDevice() {
  // Silence has to be sent while the descriptor is still open, since a tone sounds until it is
  // switched off.
  Send(0);
  ::close(fd_);
}

void PcSpeakerDevice::Tone(int frequency_hz) { Send(frequency_hz > 0 ? frequency_hz : 0); }

void PcSpeakerDevice::Off() { Send(0); }

void PcSpeakerDevice::Send(int frequency_hz) {
  input_event event{};
  event.type = EV_SND;
  event.code = SND_TONE;
  event.value = frequency_hz;
  // A speaker that stops answering leaves the tune silent; it is no reason to end the run.
  [[maybe_unused]] ssize_t written = ::write(fd_, &event, sizeof event);
}

}  // namespace vel::platform::sound
