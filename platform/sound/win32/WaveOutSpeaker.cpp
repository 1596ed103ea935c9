/*
 * Plays a square wave through waveOut from a thread that keeps refilling a fixed set of buffers.
 * Open prepares the device and buffers, marks them as played and starts the thread; from then on a
 * finished buffer signals an event, and Feed refills and requeues it at the frequency last stored
 * by Tone or Off. Device's destructor undoes whatever part of this was reached, so Open can return
 * early at any step.
 */
#include "platform/sound/win32/WaveOutSpeaker.h"

#include <windows.h>
#include <mmsystem.h>

#include <array>
#include <cstdint>
#include <thread>
#include <vector>

#include "platform/sound/SquareWave.h"

namespace vel::platform::sound {

namespace {

// Short buffers keep note edges close to the moments Tone and Off were
// called; enough of them that a busy machine does not run the queue dry.
constexpr std::size_t kBufferCount = 6;
// 512 / 44100 is about 11.6 ms a buffer, so six queued hold about 70 ms.
constexpr std::size_t kSamplesPerBuffer = 512;
constexpr float kAmplitude = 0.25f * 32767.0f;

std::string WaveOutError(const char* call, MMRESULT result) {
  std::array<wchar_t, MAXERRORLENGTH> text{};
  std::string said;
  if (::waveOutGetErrorTextW(result, text.data(), static_cast<UINT>(text.size())) == MMSYSERR_NOERROR) {
    for (const wchar_t* c = text.data(); *c != 0; ++c) said += *c < 0x80 ? static_cast<char>(*c) : '?';
  }
  return std::string("waveOut: ") + call + " failed" + (said.empty() ? "" : " (" + said + ")");
}

}  // namespace

// The open device, its queued buffers and the thread that refills them,
// released in the reverse order of their making.
struct WaveOutSpeaker::Device {
  HWAVEOUT out = nullptr;
  HANDLE done = ::CreateEventW(nullptr, FALSE, FALSE, nullptr);  // a buffer has played, or stop
  std::array<WAVEHDR, kBufferCount> headers{};
  std::array<std::vector<std::int16_t>, kBufferCount> samples;
  std::atomic<bool> stop{false};
  std::thread feeder;

  Device() = default;
  Device(const Device&) = delete;
  Device& operator=(const Device&) = delete;
  ~Device() {
    // The thread goes first, as it uses the device and buffers. stop is set before the event, so a
    // waiting thread wakes to find it.
    if (feeder.joinable()) {
      stop = true;
      ::SetEvent(done);
      feeder.join();
    }
    if (out != nullptr) {
      ::waveOutReset(out);
      // waveOutReset has handed the buffers back; one still queued could not be unprepared. The
      // flag test skips those that Open never got to prepare.
      for (WAVEHDR& header : headers) {
        if ((header.dwFlags & WHDR_PREPARED) != 0) ::waveOutUnprepareHeader(out, &header, sizeof(header));
      }
      ::waveOutClose(out);
    }
    if (done != nullptr) ::CloseHandle(done);
  }

  void Fill(std::size_t at, SquareWave& wave, const std::atomic<int>& frequency_hz) {
    wave.SetFrequency(frequency_hz.load(std::memory_order_relaxed));
    for (std::int16_t& sample : samples[at]) sample = static_cast<std::int16_t>(wave.Next() * kAmplitude);
  }

  void Feed(const std::atomic<int>& frequency_hz) {
    // One wave for the thread's whole life carries the phase from buffer to buffer; its amplitude
    // is 1 because Fill scales to kAmplitude.
    SquareWave wave(kSampleRateHz, 1.0f);
    while (!stop) {
      ::WaitForSingleObject(done, INFINITE);
      // The event resets itself and can stand for several finished buffers, so one wake checks the
      // whole set.
      for (std::size_t at = 0; at < kBufferCount && !stop; ++at) {
        WAVEHDR& header = headers[at];
        if ((header.dwFlags & WHDR_DONE) == 0) continue;
        Fill(at, wave, frequency_hz);
        // Cleared so that the next pass leaves the buffer alone until the device marks it played
        // again.
        header.dwFlags &= ~static_cast<DWORD>(WHDR_DONE);
        ::waveOutWrite(out, &header, sizeof(header));
      }
    }
  }
};

WaveOutSpeaker::WaveOutSpeaker() : device_(std::make_unique<Device>()) {}

WaveOutSpeaker::~WaveOutSpeaker() = default;

std::unique_ptr<WaveOutSpeaker> WaveOutSpeaker::Open(std::string& why_not) {
  if (::waveOutGetNumDevs() == 0) {
    why_not = "waveOut: no audio output device";
    return nullptr;
  }
  std::unique_ptr<WaveOutSpeaker> speaker(new WaveOutSpeaker());
  Device& device = *speaker->device_;
  if (device.done == nullptr) {
    why_not = "waveOut: no event for the device";
    return nullptr;
  }
  WAVEFORMATEX format{};
  format.wFormatTag = WAVE_FORMAT_PCM;
  format.nChannels = 1;
  format.nSamplesPerSec = kSampleRateHz;
  format.wBitsPerSample = 16;
  format.nBlockAlign = 2;
  format.nAvgBytesPerSec = kSampleRateHz * 2;
  const MMRESULT opened = ::waveOutOpen(&device.out, WAVE_MAPPER, &format,
                                        reinterpret_cast<DWORD_PTR>(device.done), 0, CALLBACK_EVENT);
  if (opened != MMSYSERR_NOERROR) {
    // Keeps the destructor from resetting and closing a device that was not opened.
    device.out = nullptr;
    why_not = WaveOutError("waveOutOpen", opened);
    return nullptr;
  }
  for (std::size_t at = 0; at < kBufferCount; ++at) {
    // Sized once here: lpData points into the vector, so it must not be resized later.
    device.samples[at].assign(kSamplesPerBuffer, 0);
    WAVEHDR& header = device.headers[at];
    header.lpData = reinterpret_cast<LPSTR>(device.samples[at].data());
    header.dwBufferLength = static_cast<DWORD>(kSamplesPerBuffer * sizeof(std::int16_t));
    const MMRESULT prepared = ::waveOutPrepareHeader(device.out, &header, sizeof(header));
    if (prepared != MMSYSERR_NOERROR) {
      why_not = WaveOutError("waveOutPrepareHeader", prepared);
      return nullptr;
    }
    // Marked played, so that the thread fills and queues each at its start.
    header.dwFlags |= WHDR_DONE;
  }
  // Started last, when every buffer is ready. The references stay good when the returned pointer
  // is moved, as speaker and device live on the heap.
  device.feeder =
      std::thread([&device, &frequency_hz = speaker->frequency_hz_] { device.Feed(frequency_hz); });
  ::SetEvent(device.done);
  return speaker;
}

}  // namespace vel::platform::sound
