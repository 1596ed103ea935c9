/*
 * Appends every tone and switch-off to a list, stamped with the clock's current time.
 */
#include "platform/Speaker.h"

#include "platform/Clock.h"

namespace vel::platform {

void RecordingSpeaker::Tone(int frequency_hz) { events_.push_back(Event{clock_.MonotonicMs(), frequency_hz}); }

void RecordingSpeaker::Off() { events_.push_back(Event{clock_.MonotonicMs(), 0}); }

}  // namespace vel::platform
