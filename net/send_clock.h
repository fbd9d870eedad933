#pragma once
// SendClock: the clock a program's sends wait on while its host takes
// nothing, and their sleep between tries. A session without one uses the
// steady clock and real sleeps; tests and fuzz targets give it a scripted
// clock on which time moves only as the sends sleep, so that how long a
// send waits is counted in its tries.

#include <cstdint>

class SendClock {
 public:
  virtual ~SendClock() = default;
  virtual int64_t NowNanoseconds() = 0;
  virtual void Sleep(int32_t ms) = 0;
};
