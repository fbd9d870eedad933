#include "desktop/platform/sdl_end_signals.h"

#include <signal.h>

#include "core/engine_lifetime.h"

namespace {

constexpr int kEndSignals[] = {SIGINT, SIGTERM};

// SDL's handler of each, which the handler here passes the first signal on to.
struct sigaction sdlHandlers[2];
bool held = false;

void Default(int kind) {
  struct sigaction action {};
  action.sa_handler = SIG_DFL;
  sigemptyset(&action.sa_mask);
  sigaction(kind, &action, nullptr);
}

void OnEndSignal(int kind) {
  if (EndIsUnderway()) {
    // Blocked while this handler runs, it ends the process as it returns.
    Default(kind);
    raise(kind);
    return;
  }
  const struct sigaction& sdl = sdlHandlers[kind == SIGINT ? 0 : 1];
  if (sdl.sa_handler != SIG_DFL && sdl.sa_handler != SIG_IGN) sdl.sa_handler(kind);
  // SDL's handler puts itself back; the next signal finds the default.
  Default(kind);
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
    struct sigaction ours {};
    ours.sa_handler = OnEndSignal;
    sigemptyset(&ours.sa_mask);
    ours.sa_flags = SA_RESTART;
    sigaction(kind, &ours, nullptr);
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
