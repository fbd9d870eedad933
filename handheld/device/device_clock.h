#pragma once
// DeviceClock: the one time source of the handheld program: time of day,
// the millisecond ticks, sleeps and busy waits. The system clock runs on
// its own; a virtual clock moves only when the program sleeps or waits, so
// tests and benchmarks never wait for real.

#include <cstdint>

class DeviceClock {
 public:
  virtual ~DeviceClock() = default;

  // Microseconds since the epoch.
  virtual int64_t Microseconds() = 0;
  virtual void Sleep(uint64_t microseconds) = 0;
  // One pass of a busy wait that still has remainingMs to go: the system
  // clock returns at once, a virtual clock jumps ahead by that much.
  virtual void Spin(double remainingMs) = 0;
};

class SystemDeviceClock : public DeviceClock {
 public:
  int64_t Microseconds() override;
  void Sleep(uint64_t microseconds) override;
  void Spin(double) override {}
};

class VirtualDeviceClock : public DeviceClock {
 public:
  explicit VirtualDeviceClock(int64_t startMicroseconds = 0) : now_(startMicroseconds) {}

  int64_t Microseconds() override { return now_; }
  void Sleep(uint64_t microseconds) override;
  void Spin(double remainingMs) override;
  void Advance(int64_t microseconds);
  // Slept and spun time in all, in microseconds.
  int64_t Waited() const { return waited_; }
  // Of that, the time slept.
  int64_t Slept() const { return slept_; }

 private:
  int64_t now_;
  int64_t waited_ = 0;
  int64_t slept_ = 0;
};
