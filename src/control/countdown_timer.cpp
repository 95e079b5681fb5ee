#include "control/countdown_timer.h"

#include <cmath>

namespace wx {

void StartTimer(Clock& clock, CountdownTimer& timer, uint32_t seconds) {
  timer.start = clock.TicksSinceMidnight();
  timer.duration = seconds;
}

uint32_t ElapsedSeconds(Clock& clock, const CountdownTimer& timer) {
  const uint32_t now = clock.TicksSinceMidnight();
  const uint32_t ticks = now >= timer.start ? now - timer.start : TicksPerDay - timer.start + now;
  return static_cast<uint32_t>(std::lround(ticks / 18.20648));
}

bool TimerExpired(Clock& clock, const CountdownTimer& timer) {
  return ElapsedSeconds(clock, timer) > timer.duration;
}

uint32_t RemainingSeconds(Clock& clock, const CountdownTimer& timer) {
  const uint32_t elapsed = ElapsedSeconds(clock, timer);
  return elapsed > timer.duration ? 0 : timer.duration - elapsed;
}

}  // namespace wx
