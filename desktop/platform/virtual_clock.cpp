#include "desktop/platform/virtual_clock.h"

#include <cmath>

void VirtualClock::Sleep(uint32_t milliseconds) {
  sleptMilliseconds += milliseconds;
  ticks += uint64_t{milliseconds} * 1000u;
  if (afterSleep) afterSleep();
}

void VirtualClock::Spin(double remainingMs) {
  // Land one tick past the due time, the first reading that counts as late.
  const double micro = remainingMs > 0 ? std::ceil(remainingMs * 1000.0) : 0.0;
  ticks += static_cast<uint64_t>(micro) + 1u;
}

void VirtualClock::AdvanceMilliseconds(double ms) {
  if (ms > 0) ticks += static_cast<uint64_t>(std::llround(ms * 1000.0));
}
