#pragma once
// A send clock for tests: time moves only as the program's sends sleep
// between tries, and when the test moves it, so that a send's wait for
// its host is counted in tries, whatever the machine's load. As a pass
// clock, which the host's worker reads once a pass right before its host
// work, it can also hold the worker there: between two passes, on the
// worker's own step rather than after a pause.

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <mutex>

#include "net/send_clock.h"

class ScriptedSendClock final : public SendClock {
 public:
  static constexpr int64_t kNanosecondsPerMs = 1000000;

  int64_t NowNanoseconds() override {
    std::unique_lock<std::mutex> hold(gate_);
    if (closed_) {
      ++waiting_;
      changed_.notify_all();
      changed_.wait(hold, [this] { return !closed_; });
      --waiting_;
    }
    return now_;
  }
  void Sleep(int32_t ms) override { Pass(ms); }
  void Pass(int64_t ms) { now_ += ms * kNanosecondsPerMs; }

  // From now on a reading of the clock waits until Open.
  void Close() {
    std::lock_guard<std::mutex> hold(gate_);
    closed_ = true;
  }
  // Waits until a reader waits at the closed clock; false when none came
  // within limit.
  bool WaitForReader(std::chrono::milliseconds limit) {
    std::unique_lock<std::mutex> hold(gate_);
    return changed_.wait_for(hold, limit, [this] { return waiting_ > 0; });
  }
  void Open() {
    std::lock_guard<std::mutex> hold(gate_);
    closed_ = false;
    changed_.notify_all();
  }

 private:
  std::atomic<int64_t> now_{0};
  std::mutex gate_;
  std::condition_variable changed_;
  bool closed_ = false;
  int waiting_ = 0;
};
