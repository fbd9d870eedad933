#include "handheld/display/end_signals.h"

#include <signal.h>

#include <utility>

#include "handheld/device/device_model.h"

namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

// The one thing a handler may safely do: note that the end is asked for.
volatile sig_atomic_t endAsked = 0;

void NoteEnd(int) { endAsked = 1; }

}  // namespace

void EndSignals::Install() {
  for (int kind : kEndSignals) {
    struct sigaction inherited {};
    if (sigaction(kind, nullptr, &inherited) != 0 || inherited.sa_handler == SIG_IGN) continue;
    struct sigaction note {};
    note.sa_handler = NoteEnd;
    sigemptyset(&note.sa_mask);
    note.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(kind, &note, nullptr);
  }
}

void EndSignals::Watch(DeviceModel& model, FrameSinkList& sinks) {
  sinks.sinks.push_back(this);
  model.beforeInputRead = [before = std::move(model.beforeInputRead), this] {
    if (before) before();
    Check();
  };
}

void EndSignals::Check() {
  if (endAsked == 0 || ending_) return;
  ending_ = true;
  if (onSignal_) onSignal_();
}
