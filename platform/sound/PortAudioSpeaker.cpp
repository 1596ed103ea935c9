#include "platform/sound/PortAudioSpeaker.h"

#include <alsa/asoundlib.h>
#include <jack/jack.h>
#include <portaudio.h>

namespace vel::platform::sound {

namespace {

// Small buffers keep note edges close to the moments Tone and Off were called.
constexpr unsigned long kFramesPerBuffer = 128;

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

// ALSA and JACK report every missing card and server on standard error while
// PortAudio looks for devices; on a machine without sound that is a screenful.
void SilenceAudioLibraries() {
  snd_lib_error_set_handler(IgnoreAlsaMessage);
  jack_set_error_function(IgnoreJackMessage);
  jack_set_info_function(IgnoreJackMessage);
}

void Explain(PaError error, std::string& why_not) {
  why_not = std::string("PortAudio: ") + Pa_GetErrorText(error);
}

}  // namespace

// The library's initialisation and the open stream, released in that order's reverse.
struct PortAudioSpeaker::Stream {
  Stream() : init_error(Pa_Initialize()) {}
  ~Stream() {
    if (stream != nullptr) {
      Pa_StopStream(stream);
      Pa_CloseStream(stream);
    }
    if (init_error == paNoError) Pa_Terminate();
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  PaError init_error;
  PaStream* stream = nullptr;
};

std::unique_ptr<PortAudioSpeaker> PortAudioSpeaker::Open(std::string& why_not) {
  SilenceAudioLibraries();
  auto stream = std::make_unique<Stream>();
  if (stream->init_error != paNoError) {
    Explain(stream->init_error, why_not);
    return nullptr;
  }
  PaDeviceIndex device = Pa_GetDefaultOutputDevice();
  if (device == paNoDevice) {
    why_not = "PortAudio: no audio output device";
    return nullptr;
  }
  const PaDeviceInfo* info = Pa_GetDeviceInfo(device);
  PaStreamParameters output{};
  output.device = device;
  output.channelCount = 1;
  output.sampleFormat = paFloat32;
  output.suggestedLatency = info->defaultLowOutputLatency;
  int sample_rate_hz = info->defaultSampleRate > 0 ? static_cast<int>(info->defaultSampleRate) : 48000;

  std::unique_ptr<PortAudioSpeaker> speaker(new PortAudioSpeaker(sample_rate_hz));
  auto callback = [](const void*, void* out, unsigned long frames, const PaStreamCallbackTimeInfo*,
                     PaStreamCallbackFlags, void* self) {
    static_cast<PortAudioSpeaker*>(self)->Render(static_cast<float*>(out), frames);
    return static_cast<int>(paContinue);
  };
  PaError error =
      Pa_OpenStream(&stream->stream, nullptr, &output, sample_rate_hz, kFramesPerBuffer, paNoFlag, callback, speaker.get());
  if (error != paNoError) {
    stream->stream = nullptr;
    Explain(error, why_not);
    return nullptr;
  }
  error = Pa_StartStream(stream->stream);
  if (error != paNoError) {
    Explain(error, why_not);
    return nullptr;
  }
  speaker->stream_ = std::move(stream);
  return speaker;
}

PortAudioSpeaker::PortAudioSpeaker(int sample_rate_hz) : wave_(sample_rate_hz, 0.25f) {}

PortAudioSpeaker::~PortAudioSpeaker() = default;

void PortAudioSpeaker::Render(float* out, unsigned long frames) {
  wave_.SetFrequency(frequency_hz_.load(std::memory_order_relaxed));
  for (unsigned long i = 0; i < frames; ++i) out[i] = wave_.Next();
}

}  // namespace vel::platform::sound
