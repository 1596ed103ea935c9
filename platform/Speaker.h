#pragma once
// The PC speaker: a square-wave tone that is switched on at a frequency and off.
// Note lengths come from the caller's delays on the Clock, never from here.

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace vel::platform {

class Clock;

class Speaker {
 public:
  // Told once, with the reason, when the output chosen for the run turns out
  // unable to sound.
  using NoSoundHandler = std::function<void(std::string_view why)>;

  virtual ~Speaker() = default;
  virtual void Tone(int frequency_hz) = 0;
  virtual void Off() = 0;
  // Only a speaker that chooses its output late (at the first tone) has
  // anything to tell; the others never call the handler.
  virtual void SetNoSoundHandler(NoSoundHandler handler) { (void)handler; }
};

class SilentSpeaker final : public Speaker {
 public:
  void Tone(int) override {}
  void Off() override {}
};

// Records every switch with the clock's time, for tests.
class RecordingSpeaker final : public Speaker {
 public:
  struct Event {
    std::int64_t time_ms = 0;
    int frequency_hz = 0;  // 0 = off
    bool operator==(const Event&) const = default;
  };
  explicit RecordingSpeaker(const Clock& clock) : clock_(clock) {}
  void Tone(int frequency_hz) override;
  void Off() override;
  void SetNoSoundHandler(NoSoundHandler handler) override { handler_ = std::move(handler); }
  const std::vector<Event>& events() const { return events_; }
  void Clear() { events_.clear(); }
  // As a speaker that finds nothing that can sound at its first tone: the
  // handler is told `why` then, once.
  void FindNoOutput(std::string why) { no_output_ = std::move(why); }

 private:
  const Clock& clock_;
  std::vector<Event> events_;
  NoSoundHandler handler_;
  std::string no_output_;
};

}  // namespace vel::platform
