#pragma once
// EndSignals: Ctrl-C (SIGINT), SIGTERM and SIGHUP end the program as closing
// its window does. The handler only notes the signal; the end runs where
// the window's closing is seen, at the next frame shown or input read, so
// it takes the whole end sequence (files written back, the card synced,
// the launcher). A second signal of a kind ends the process at once, for a
// program that reaches neither, but for a write being put in place, which
// finishes first (end_at_once.h); a signal the program was started to
// ignore (nohup) stays ignored.

#include <functional>

#include "handheld/device/frame_sink.h"

class DeviceModel;

class EndSignals : public FrameSink {
 public:
  explicit EndSignals(std::function<void()> onSignal) : onSignal_(std::move(onSignal)) {}

  // Takes the three signals over from now on.
  static void Install();
  // Checks at every frame the model shows (through sinks, the model's) and
  // every input it reads, after what it ran before its reads until now (a
  // window's events).
  void Watch(DeviceModel& model, FrameSinkList& sinks);
  // Runs onSignal, once, when a signal has come.
  void Check();
  void ShowFrame(const uint16_t*) override { Check(); }

 private:
  std::function<void()> onSignal_;
  bool ending_ = false;
};
