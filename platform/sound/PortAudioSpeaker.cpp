#include "platform/sound/PortAudioSpeaker.h"

#include <dlfcn.h>
#include <portaudio.h>
#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/lsan_interface.h>
#endif

namespace vel::platform::sound {

namespace {

// Small buffers keep note edges close to the moments Tone and Off were called.
constexpr unsigned long kFramesPerBuffer = 128;

constexpr const char* kPortAudioLibrary = "libportaudio.so.2";
constexpr const char* kAlsaLibrary = "libasound.so.2";
constexpr const char* kJackLibrary = "libjack.so.0";

// The two message hooks' C signatures, stable in both libraries for decades;
// declared here so that building needs neither library's headers.
using AlsaMessageHandler = void (*)(const char* file, int line, const char* function, int err,
                                    const char* fmt, ...);
using AlsaSetHandler = int (*)(AlsaMessageHandler);
using JackSetMessageFunction = void (*)(void (*)(const char*));

void IgnoreAlsaMessage(const char*, int, const char*, int, const char*, ...) {}
void IgnoreJackMessage(const char*) {}

// While PortAudio looks for devices, ALSA loads its plugins (and through them
// sound server and codec libraries) and unloads them again; what their
// start-up allocated is then held only by code that is gone. A sanitizer
// build's leak check reports that at the program's end, and its exit code
// makes a door that ended well look failed; the frames name no module (the
// code is unloaded), so no suppressions file can pick those leaks out. The
// libraries' allocations are therefore not checked while this object lives;
// in other builds it is nothing.
class SoundLibraryAllocations {
#if defined(__SANITIZE_ADDRESS__)
  __lsan::ScopedDisabler unchecked_;
#endif
};

// Function is deduced from the pointer passed in, so the cast takes its type from the library's
// own header through decltype. A missing symbol leaves the pointer null and gives false.
template <typename Function>
bool Resolve(void* library, const char* name, Function& function) {
  function = reinterpret_cast<Function>(dlsym(library, name));
  return function != nullptr;
}

// ALSA and JACK report every missing card and server on standard error while
// PortAudio looks for devices; on a machine without sound that is a screenful.
// Both come in with PortAudio, so they are only looked up, never loaded here.
void SilenceAudioLibraries() {
  if (void* alsa = dlopen(kAlsaLibrary, RTLD_LAZY | RTLD_NOLOAD)) {
    AlsaSetHandler set_handler = nullptr;
    if (Resolve(alsa, "snd_lib_error_set_handler", set_handler)) set_handler(IgnoreAlsaMessage);
  }
  if (void* jack = dlopen(kJackLibrary, RTLD_LAZY | RTLD_NOLOAD)) {
    JackSetMessageFunction set_error = nullptr;
    JackSetMessageFunction set_info = nullptr;
    if (Resolve(jack, "jack_set_error_function", set_error)) set_error(IgnoreJackMessage);
    if (Resolve(jack, "jack_set_info_function", set_info)) set_info(IgnoreJackMessage);
  }
}

// The PortAudio calls this speaker makes. The library stays loaded once
// opened: its helper threads and those of the ALSA and JACK clients may
// outlive the stream, so unloading it could pull code from under them.
struct PortAudioCalls {
  decltype(&Pa_Initialize) initialize = nullptr;
  decltype(&Pa_Terminate) terminate = nullptr;
  decltype(&Pa_GetErrorText) error_text = nullptr;
  decltype(&Pa_GetDefaultOutputDevice) default_output_device = nullptr;
  decltype(&Pa_GetDeviceInfo) device_info = nullptr;
  decltype(&Pa_OpenStream) open_stream = nullptr;
  decltype(&Pa_StartStream) start_stream = nullptr;
  decltype(&Pa_StopStream) stop_stream = nullptr;
  decltype(&Pa_CloseStream) close_stream = nullptr;

  bool Load(std::string& why_not) {
    void* library = dlopen(kPortAudioLibrary, RTLD_NOW | RTLD_LOCAL);
    if (library == nullptr) {
      const char* reason = dlerror();
      why_not = std::string("PortAudio: ") + (reason != nullptr ? reason : kPortAudioLibrary);
      return false;
    }
    const bool complete =
        Resolve(library, "Pa_Initialize", initialize) && Resolve(library, "Pa_Terminate", terminate) &&
        Resolve(library, "Pa_GetErrorText", error_text) &&
        Resolve(library, "Pa_GetDefaultOutputDevice", default_output_device) &&
        Resolve(library, "Pa_GetDeviceInfo", device_info) && Resolve(library, "Pa_OpenStream", open_stream) &&
        Resolve(library, "Pa_StartStream", start_stream) && Resolve(library, "Pa_StopStream", stop_stream) &&
        Resolve(library, "Pa_CloseStream", close_stream);
    if (!complete)
      why_not = std::string("PortAudio: ") + kPortAudioLibrary + " lacks a function this program uses";
    return complete;
  }
};

}  // namespace

// The library's initialisation and the open stream, released in that order's reverse.
struct PortAudioSpeaker::Stream {
  explicit Stream(const PortAudioCalls& calls) : pa(calls), init_error(Initialize(pa)) {}
  ~Stream() {
    if (stream != nullptr) {
      pa.stop_stream(stream);
      pa.close_stream(stream);
    }
    if (init_error == paNoError) pa.terminate();
  }
  Stream(const Stream&) = delete;
  Stream& operator=(const Stream&) = delete;

  static PaError Initialize(const PortAudioCalls& pa) {
    [[maybe_unused]] const SoundLibraryAllocations theirs;
    return pa.initialize();
  }

  void Explain(PaError error, std::string& why_not) const {
    why_not = std::string("PortAudio: ") + pa.error_text(error);
  }

  // Must stay declared before init_error: members are initialised in this order, and init_error
  // comes from a call through pa.
  PortAudioCalls pa;
  PaError init_error;
  PaStream* stream = nullptr;
};

std::unique_ptr<PortAudioSpeaker> PortAudioSpeaker::Open(std::string& why_not) {
  PortAudioCalls calls;
  if (!calls.Load(why_not)) return nullptr;
  SilenceAudioLibraries();
  auto stream = std::make_unique<Stream>(calls);
  const PortAudioCalls& pa = stream->pa;
  if (stream->init_error != paNoError) {
    stream->Explain(stream->init_error, why_not);
    return nullptr;
  }
  PaDeviceIndex device = pa.default_output_device();
  if (device == paNoDevice) {
    why_not = "PortAudio: no audio output device";
    return nullptr;
  }
  const PaDeviceInfo* info = pa.device_info(device);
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
  PaError error = [&] {
    [[maybe_unused]] const SoundLibraryAllocations theirs;
    return pa.open_stream(&stream->stream, nullptr, &output, sample_rate_hz, kFramesPerBuffer, paNoFlag,
                          callback, speaker.get());
  }();
  if (error != paNoError) {
    stream->stream = nullptr;
    stream->Explain(error, why_not);
    return nullptr;
  }
  error = pa.start_stream(stream->stream);
  if (error != paNoError) {
    stream->Explain(error, why_not);
    return nullptr;
  }
  speaker->stream_ = std::move(stream);
  return speaker;
}

// Samples are 0.25, -0.25 or 0, where the float format's full scale is 1.
PortAudioSpeaker::PortAudioSpeaker(int sample_rate_hz) : wave_(sample_rate_hz, 0.25f) {}

PortAudioSpeaker::~PortAudioSpeaker() = default;

// The frequency is read once per buffer, so a change is heard from the next buffer on: at 48000
// Hz, 128 frames last about 2.7 ms. Relaxed order is enough because the integer is the sole value
// passed between the threads.
void PortAudioSpeaker::Render(float* out, unsigned long frames) {
  wave_.SetFrequency(frequency_hz_.load(std::memory_order_relaxed));
  for (unsigned long i = 0; i < frames; ++i) out[i] = wave_.Next();
}

}  // namespace vel::platform::sound
