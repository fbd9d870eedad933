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
  spunMilliseconds += (micro + 1.0) / 1000.0;
}

// The first tick at or past atMs, so a message due then has come.
void VirtualClock::WaitUntil(double atMs) {
  const double before = NowMilliseconds();
  if (!(atMs > before)) return;
  ticks = static_cast<uint64_t>(std::ceil(atMs * 1000.0));
  waitedMilliseconds += NowMilliseconds() - before;
}

void VirtualClock::AdvanceMilliseconds(double ms) {
  if (ms > 0) ticks += static_cast<uint64_t>(std::llround(ms * 1000.0));
}
