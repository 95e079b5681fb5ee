/*
 * Moves simulated time forward without sleeping, and derives from it a tick count that wraps round
 * at midnight.
 */
#include "doubles/test_clock.h"

namespace wx {

void TestClock::DelayMs(int ms) {
  delays_.push_back(ms);
  if (ms > 0) now_ms_ += static_cast<uint64_t>(ms);
}

uint32_t TestClock::TicksSinceMidnight() {
  const uint64_t day_ms = (day_start_ms_ + now_ms_) % (86400ull * 1000);
  return static_cast<uint32_t>(static_cast<double>(day_ms) * TicksPerSecond / 1000.0);
}

}  // namespace wx
