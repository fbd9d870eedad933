#pragma once
// A send clock for tests: time moves only as the program's sends sleep
// between tries, and when the test moves it, so that a send's wait for
// its host is counted in tries, whatever the machine's load.

#include <atomic>
#include <cstdint>

#include "net/send_clock.h"

class ScriptedSendClock final : public SendClock {
 public:
  static constexpr int64_t kNanosecondsPerMs = 1000000;

  int64_t NowNanoseconds() override { return now_; }
  void Sleep(int32_t ms) override { Pass(ms); }
  void Pass(int64_t ms) { now_ += ms * kNanosecondsPerMs; }

 private:
  std::atomic<int64_t> now_{0};
};
