/*
 * Counts down whole seconds by comparing the clock's present tick count with the one StartTimer
 * stored, so StartTimer has to run first. No function but StartTimer changes the timer; the others
 * work out elapsed time afresh at each call.
 */
#include "control/countdown_timer.h"

#include <cmath>

namespace wx {

void StartTimer(Clock& clock, CountdownTimer& timer, uint32_t seconds) {
  timer.Start = clock.TicksSinceMidnight();
  timer.Duration = seconds;
}

namespace {

constexpr double CountdownTicksPerSecond = 18.20648;

// A count below Start means midnight has passed, so the rest of the old day is added. This holds
// for runs shorter than a day.
uint32_t ElapsedTicks(Clock& clock, const CountdownTimer& timer) {
  const uint32_t now = clock.TicksSinceMidnight();
  return now >= timer.Start ? now - timer.Start : TicksPerDay - timer.Start + now;
}

}  // namespace

uint32_t ElapsedSeconds(Clock& clock, const CountdownTimer& timer) {
  return static_cast<uint32_t>(std::lround(ElapsedTicks(clock, timer) / CountdownTicksPerSecond));
}

uint32_t MsUntilNextSecond(Clock& clock, const CountdownTimer& timer) {
  const uint32_t ticks = ElapsedTicks(clock, timer);
  const double seconds = std::lround(ticks / CountdownTicksPerSecond);
  // The first tick count that rounds to the next second.
  auto next = static_cast<uint32_t>(std::ceil((seconds + 0.5) * CountdownTicksPerSecond));
  while (std::lround(next / CountdownTicksPerSecond) <= seconds) ++next;
  // At 0 ticks the next second begins at tick 10, since 10 / 18.20648 rounds to 1: 550 ms.
  const uint32_t ticksLeft = next > ticks ? next - ticks : 1;
  // The counter advances ticksLeft in that many tick lengths, whatever its phase now.
  return static_cast<uint32_t>(std::ceil(ticksLeft * 1000.0 / CountdownTicksPerSecond));
}

// At exactly Duration, RemainingSeconds is 0 but the timer has not expired yet.
bool TimerExpired(Clock& clock, const CountdownTimer& timer) {
  return ElapsedSeconds(clock, timer) > timer.Duration;
}

uint32_t RemainingSeconds(Clock& clock, const CountdownTimer& timer) {
  const uint32_t elapsed = ElapsedSeconds(clock, timer);
  return elapsed > timer.Duration ? 0 : timer.Duration - elapsed;
}

}  // namespace wx
