#pragma once
// SteadyClock: the monotonic clock of the system as the engine clock.

#include "core/engine_clock.h"

class SteadyClock : public EngineClock {
 public:
  uint64_t CounterFrequency() override;
  uint64_t ReadCounter() override;
  uint32_t ReadMilliseconds() override;
  void Sleep(uint32_t milliseconds) override;
  void Spin(double remainingMs) override;
};
