#pragma once
// EngineClock: the time source under the engine clock NowMilliseconds. The
// desktop platform answers with the monotonic clock, tests with a virtual
// one that moves only when the program waits.

#include <cstdint>

class EngineClock {
 public:
  virtual ~EngineClock() = default;

  // Ticks per second of the high-resolution counter; 0 when there is none.
  virtual uint64_t CounterFrequency() = 0;
  virtual uint64_t ReadCounter() = 0;
  // Milliseconds since some start, wrapping at 2^32.
  virtual uint32_t ReadMilliseconds() = 0;
  virtual void Sleep(uint32_t milliseconds) = 0;
  // One pass of a busy wait that still has remainingMs to go. The real clock
  // returns at once; a virtual clock jumps ahead so waits end at once.
  virtual void Spin(double remainingMs) = 0;
};
