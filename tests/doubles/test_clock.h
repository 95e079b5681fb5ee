// A clock for tests: delays advance it at once and are recorded, so a test can count the
// steps of an effect and run a countdown without waiting.
#pragma once

#include <vector>

#include "platform/clock.h"

namespace wx {

class TestClock : public Clock {
 public:
  void DelayMs(int ms) override;
  uint64_t NowMs() override { return now_ms_; }
  uint32_t TicksSinceMidnight() override;
  uint32_t RandomSeed() override { return seed_; }

  void Advance(uint64_t ms) { now_ms_ += ms; }
  // The local time of day at test time 0, in milliseconds since midnight.
  void SetTimeOfDayMs(uint64_t ms) { day_start_ms_ = ms; }
  void SetSeed(uint32_t seed) { seed_ = seed; }
  const std::vector<int>& Delays() const { return delays_; }
  void ClearDelays() { delays_.clear(); }

 private:
  uint64_t now_ms_ = 0;
  uint64_t day_start_ms_ = 12ull * 3600 * 1000;
  uint32_t seed_ = 12345;
  std::vector<int> delays_;
};

}  // namespace wx
