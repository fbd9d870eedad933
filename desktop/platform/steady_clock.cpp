#include "desktop/platform/steady_clock.h"

#include <time.h>

#include <cerrno>

namespace {
constexpr uint64_t kNanosecondsPerSecond = 1000000000u;
}

uint64_t SteadyClock::CounterFrequency() { return kNanosecondsPerSecond; }

uint64_t SteadyClock::ReadCounter() {
  timespec now{};
  clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<uint64_t>(now.tv_sec) * kNanosecondsPerSecond +
         static_cast<uint64_t>(now.tv_nsec);
}

uint32_t SteadyClock::ReadMilliseconds() {
  return static_cast<uint32_t>(ReadCounter() / 1000000u);
}

void SteadyClock::Sleep(uint32_t milliseconds) {
  timespec left{static_cast<time_t>(milliseconds / 1000u),
                static_cast<long>(milliseconds % 1000u) * 1000000L};
  while (nanosleep(&left, &left) != 0 && errno == EINTR) {
  }
}

// The last stretch of the frame wait reads the clock (no system call) in a
// loop; the pause lets the core's other hardware thread get on meanwhile.
void SteadyClock::Spin(double) {
#if defined(__x86_64__) || defined(__i386__)
  __builtin_ia32_pause();
#endif
}
