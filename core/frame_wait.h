#pragma once
// How a frame wait spends its time: asleep in whole milliseconds until
// about kFrameSpinMs before the due time, then reading the clock, since a
// wake-up comes a little late and the frame must not. The desktop's frame
// wait sleeps in its message wait, the handheld's model in its machine.

#include <cmath>
#include <cstdint>

// The last stretch of a frame wait, spent reading the clock.
inline constexpr double kFrameSpinMs = 1.0;

// How long a wait may sleep with msLeft to its due time: whole
// milliseconds, ending about kFrameSpinMs before it, at most a second (a
// long wait wakes to look again); 0 when the rest is for reading the clock.
inline int32_t FrameWaitSleepMs(double msLeft) {
  const double sleep = std::floor(msLeft - kFrameSpinMs + 0.5);
  if (!(sleep >= 1.0)) return 0;
  return sleep < 1000.0 ? static_cast<int32_t>(sleep) : 1000;
}
