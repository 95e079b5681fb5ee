/*
 * Elapsed milliseconds come from the steady clock, time of day and seed from the realtime clock,
 * so setting the system time moves only the latter two.
 */
#include "platform/clock.h"

#include <chrono>
#include <ctime>
#include <thread>

namespace wx {

void SystemClock::DelayMs(int ms) {
  if (ms > 0) std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}

uint64_t SystemClock::NowMs() {
  using namespace std::chrono;
  return static_cast<uint64_t>(
      duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

uint32_t SystemClock::TicksSinceMidnight() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  std::tm local{};
  localtime_r(&ts.tv_sec, &local);
  const double seconds = local.tm_hour * 3600.0 + local.tm_min * 60.0 + local.tm_sec +
                         static_cast<double>(ts.tv_nsec) / 1e9;
  // The remainder keeps the result below TicksPerDay: at 86399.99 seconds the product truncates to
  // 1573041, which wraps to 1.
  return static_cast<uint32_t>(seconds * TicksPerSecond) % TicksPerDay;
}

uint32_t SystemClock::RandomSeed() {
  timespec ts{};
  clock_gettime(CLOCK_REALTIME, &ts);
  return static_cast<uint32_t>(ts.tv_sec * 1000003u) ^ static_cast<uint32_t>(ts.tv_nsec);
}

}  // namespace wx
