/*
 * Gives the two clocks their bodies: the system clock reads and sleeps on the host's real time.
 * The virtual clock keeps its own counter, which only Sleep, Spin and Advance move, and tallies
 * waited and slept time.
 */
#include "handheld/device/device_clock.h"

#include <sys/time.h>
#include <time.h>

#include <cerrno>
#include <cmath>

int64_t SystemDeviceClock::Microseconds() {
  timeval now{};
  gettimeofday(&now, nullptr);
  return static_cast<int64_t>(now.tv_sec) * 1000000 + now.tv_usec;
}

void SystemDeviceClock::Sleep(uint64_t microseconds) {
  timespec wait{};
  wait.tv_sec = static_cast<time_t>(microseconds / 1000000);
  wait.tv_nsec = static_cast<long>((microseconds % 1000000) * 1000);
  // An interrupted sleep is not resumed.
  nanosleep(&wait, nullptr);
}

void VirtualDeviceClock::Spin(double remainingMs) {
  // At least one microsecond, so every busy wait moves on.
  const double us = std::ceil(remainingMs * 1000.0);
  // The step is 1 us for a zero, negative, NaN or huge wait; 0.0004 ms rounds up to 1 and 2.5 ms
  // to 2500.
  const int64_t step = us >= 1.0 && us < 1e15 ? static_cast<int64_t>(us) : 1;
  Advance(step);
}

void VirtualDeviceClock::Sleep(uint64_t microseconds) {
  // Capped at 2^62 so that a huge unsigned count stays a positive signed step.
  const int64_t us = microseconds < (uint64_t{1} << 62) ? static_cast<int64_t>(microseconds) : int64_t{1} << 62;
  Advance(us);
  slept_ += us;
}

void VirtualDeviceClock::Advance(int64_t microseconds) {
  now_ += microseconds;
  waited_ += microseconds;
}
