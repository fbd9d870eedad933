#include "handheld/display/end_signals.h"

#include <signal.h>

#include <utility>

#include "core/end_at_once.h"
#include "handheld/device/device_model.h"

namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM, SIGHUP};

// Notes that the end is asked for, the one thing a handler may safely do
// with the engine; a second signal of a kind ends the process at once, but
// for a write being put in place, which finishes first.
volatile sig_atomic_t endAsked = 0;
volatile sig_atomic_t asked[3] = {0, 0, 0};

int IndexOf(int kind) { return kind == SIGINT ? 0 : kind == SIGTERM ? 1 : 2; }

void NoteEnd(int kind) {
  const int index = IndexOf(kind);
  if (asked[index] != 0) {
    EndAtOnce(kind);
    return;
  }
  asked[index] = 1;
  endAsked = 1;
}

}  // namespace

void EndSignals::Install() {
  for (int kind : kEndSignals) {
    struct sigaction inherited {};
    if (sigaction(kind, nullptr, &inherited) != 0 || inherited.sa_handler == SIG_IGN) continue;
    struct sigaction note {};
    note.sa_handler = NoteEnd;
    sigemptyset(&note.sa_mask);
    note.sa_flags = SA_RESTART;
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
