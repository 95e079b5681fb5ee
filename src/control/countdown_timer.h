// The start-up countdown, measured on the tick counter (18.2 ticks a second since
// midnight), so that it wraps at midnight as the PC's counter did.
#pragma once

#include <cstdint>

#include "platform/clock.h"

namespace wx {

struct CountdownTimer {
  uint32_t Start = 0;     // ticks since midnight
  uint32_t Duration = 0;  // whole seconds
};

void StartTimer(Clock& clock, CountdownTimer& timer, uint32_t seconds);
uint32_t ElapsedSeconds(Clock& clock, const CountdownTimer& timer);
bool TimerExpired(Clock& clock, const CountdownTimer& timer);
uint32_t RemainingSeconds(Clock& clock, const CountdownTimer& timer);
// How long until ElapsedSeconds changes (at least 1 ms): the longest the countdown can
// sleep without showing a stale number.
uint32_t MsUntilNextSecond(Clock& clock, const CountdownTimer& timer);

}  // namespace wx
