// Time for the whole system behind one interface, so that tests never wait: delays,
// a monotonic millisecond count, the DOS tick counter and a seed for random choices.
#pragma once

#include <cstdint>

namespace wx {

constexpr double TicksPerSecond = 18.2065;
constexpr uint32_t TicksPerDay = 1573040;  // 86400 s at 18.2065 ticks a second

class Clock {
 public:
  virtual ~Clock() = default;
  virtual void DelayMs(int ms) = 0;
  virtual uint64_t NowMs() = 0;               // monotonic
  virtual uint32_t TicksSinceMidnight() = 0;  // local time of day in ticks
  virtual uint32_t RandomSeed() = 0;
};

class SystemClock : public Clock {
 public:
  void DelayMs(int ms) override;
  uint64_t NowMs() override;
  uint32_t TicksSinceMidnight() override;
  uint32_t RandomSeed() override;
};

}  // namespace wx
