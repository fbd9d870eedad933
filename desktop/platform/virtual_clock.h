#pragma once
// VirtualClock: a clock for tests that moves only when told to, when the
// program sleeps or waits for a message, or when a busy wait spins (it then
// jumps to the wait's end), so frame pacing is exact and takes no real time.

#include <functional>

#include "core/engine_clock.h"

class VirtualClock : public EngineClock {
 public:
  static constexpr uint64_t kTicksPerSecond = 1000000;  // microseconds

  uint64_t CounterFrequency() override { return hasCounter ? kTicksPerSecond : 0; }
  uint64_t ReadCounter() override { return ticks; }
  uint32_t ReadMilliseconds() override { return static_cast<uint32_t>(ticks / 1000u); }
  void Sleep(uint32_t milliseconds) override;
  void Spin(double remainingMs) override;

  void AdvanceMilliseconds(double ms);
  // A wait for messages that ends at atMs (no move when that has passed).
  void WaitUntil(double atMs);
  double NowMilliseconds() const { return static_cast<double>(ticks) / 1000.0; }

  uint64_t ticks = 0;
  bool hasCounter = true;
  double sleptMilliseconds = 0;   // total of every Sleep
  double waitedMilliseconds = 0;  // total of every wait for messages
  double spunMilliseconds = 0;    // total of every busy wait's jump
  // Runs after every Sleep, the clock moved on: scripts input that comes
  // while the program waits.
  std::function<void()> afterSleep;
};
