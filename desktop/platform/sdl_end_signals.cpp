#include "desktop/platform/sdl_end_signals.h"

#include <signal.h>

#include "core/end_at_once.h"
#include "core/engine_lifetime.h"

namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM};

// SDL's handler of each, which the handler here passes the first signal on to.
struct sigaction sdlHandlers[2];
bool held = false;
// Whether a signal of each kind came before: the next ends at once.
volatile sig_atomic_t asked[2] = {0, 0};

int IndexOf(int kind) { return kind == SIGINT ? 0 : 1; }

void OnEndSignal(int kind);

void Take(int kind) {
  struct sigaction ours {};
  ours.sa_handler = OnEndSignal;
  sigemptyset(&ours.sa_mask);
  ours.sa_flags = SA_RESTART;
  sigaction(kind, &ours, nullptr);
}

void OnEndSignal(int kind) {
  const int index = IndexOf(kind);
  if (EndIsUnderway() || asked[index] != 0) {
    // At once, but for a write being put in place, which finishes first.
    EndAtOnce(kind);
    return;
  }
  asked[index] = 1;
  const struct sigaction& sdl = sdlHandlers[index];
  if (sdl.sa_handler != SIG_DFL && sdl.sa_handler != SIG_IGN) sdl.sa_handler(kind);
  // SDL's handler puts itself back: the next signal comes here again.
  Take(kind);
}

}  // namespace

void HoldSdlEndSignals() {
  if (held) return;
  for (int i = 0; i < 2; ++i) {
    const int kind = kEndSignals[i];
    if (sigaction(kind, nullptr, &sdlHandlers[i]) != 0) continue;
    // Ignored by whoever started the program, or left as it was by SDL.
    if (sdlHandlers[i].sa_handler == SIG_IGN || sdlHandlers[i].sa_handler == SIG_DFL ||
        (sdlHandlers[i].sa_flags & SA_SIGINFO) != 0) {
      continue;
    }
    Take(kind);
  }
  held = true;
}

void ReleaseSdlEndSignals() {
  if (!held) return;
  for (int i = 0; i < 2; ++i) {
    struct sigaction now {};
    if (sigaction(kEndSignals[i], nullptr, &now) != 0 || now.sa_handler != OnEndSignal) continue;
    sigaction(kEndSignals[i], &sdlHandlers[i], nullptr);
  }
  held = false;
}
