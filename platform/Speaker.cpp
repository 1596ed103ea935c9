/*
 * Stamps speaker switches with the clock's time and keeps them in call order.
 */
#include "platform/Speaker.h"

#include <utility>

#include "platform/Clock.h"

namespace vel::platform {

void RecordingSpeaker::Tone(int frequency_hz) {
  if (!no_output_.empty()) {
    // Emptied before the handler runs, so later tones do not report it again.
    const std::string why = std::exchange(no_output_, "");
    if (handler_) handler_(why);
  }
  events_.push_back(Event{clock_.MonotonicMs(), frequency_hz});
}

void RecordingSpeaker::Off() { events_.push_back(Event{clock_.MonotonicMs(), 0}); }

}  // namespace vel::platform
