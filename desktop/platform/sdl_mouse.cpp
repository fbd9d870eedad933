/*
 * Implements the mouse on SDL. An event watch added at construction totals wheel steps as SDL
 * takes events in, Acquire sets relative mode by the cooperative level and discards motion from
 * before, and GetState reports motion, wheel and four buttons since the previous read. The wheel
 * total is atomic and is exchanged to zero on each read.
 */
#include "desktop/platform/sdl_mouse.h"

#include <SDL2/SDL.h>

SdlMouse::SdlMouse() { SDL_AddEventWatch(WatchEvent, this); }

SdlMouse::~SdlMouse() {
  SDL_DelEventWatch(WatchEvent, this);
  if (acquired_) Unacquire();
}

int SdlMouse::WatchEvent(void* self, SDL_Event* event) {
  if (event->type == SDL_MOUSEWHEEL) {
    // A flipped wheel reports y inverted, so it is negated here to keep one sign per physical
    // direction.
    const int32_t steps = event->wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -event->wheel.y
                                                                           : event->wheel.y;
    static_cast<SdlMouse*>(self)->wheel_ += steps;
  }
  return 1;
}

bool SdlMouse::SetCooperativeLevel(PlatformWindow*, int32_t level) {
  // Any other level is refused, and the current level is kept.
  if (level != kMouseExclusive && level != kMouseShared) return false;
  level_ = level;
  return true;
}

bool SdlMouse::Acquire() {
  const bool exclusive = level_ == kMouseExclusive;
  if (SDL_SetRelativeMouseMode(exclusive ? SDL_TRUE : SDL_FALSE) != 0) {
    acquired_ = false;
    return false;
  }
  // Movement from before the device was acquired does not count.
  SDL_PumpEvents();
  // This reads and discards the relative motion gathered so far.
  SDL_GetRelativeMouseState(nullptr, nullptr);
  wheel_ = 0;
  acquired_ = true;
  return true;
}

void SdlMouse::Unacquire() {
  // Only the exclusive level turned relative mode on in Acquire.
  if (level_ == kMouseExclusive) SDL_SetRelativeMouseMode(SDL_FALSE);
  acquired_ = false;
}

bool SdlMouse::GetState(MouseDeviceState* state) {
  if (!acquired_) return false;
  SDL_PumpEvents();
  int dx = 0;
  int dy = 0;
  const Uint32 held = SDL_GetRelativeMouseState(&dx, &dy);
  state->dx = dx;
  state->dy = dy;
  // The exchange takes the wheel total and resets it in one step, so no step is counted twice or
  // lost.
  state->wheel = wheel_.exchange(0);
  state->buttons[0] = (held & SDL_BUTTON_LMASK) ? 0x80 : 0;
  state->buttons[1] = (held & SDL_BUTTON_RMASK) ? 0x80 : 0;
  state->buttons[2] = (held & SDL_BUTTON_MMASK) ? 0x80 : 0;
  state->buttons[3] = (held & SDL_BUTTON_X1MASK) ? 0x80 : 0;
  return true;
}
