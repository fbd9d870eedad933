/*
 * Shows the model's frames in an SDL 1.2 window at twice their size and turns the keyboard and
 * left mouse button into the model's button word and raw touch readings. Open must succeed first:
 * it starts video, sets the window mode, builds the colour table for the window's format and hooks
 * PumpEvents into the model's beforeInputRead, so input is sampled before each read and at each
 * ShowFrame.
 */
#include "handheld/display/sdl_display.h"

#include <stdlib.h>

#include <cstdlib>
#include <cstring>
#include <initializer_list>

#include "handheld/device/device_model.h"
#include "handheld/input_devices.h"

namespace {

constexpr int kScale = 2;
constexpr const char* kVideoDriverVariable = "SDL_VIDEODRIVER";
constexpr const char* kWindowDriver = "x11";
constexpr uint32_t kPumpIntervalMs = 2;

uint32_t Button(int32_t n) { return PadButtonMask(n); }

}  // namespace

// Several keys share a button (a and z, s and left Ctrl, w and Caps Lock); Escape holds buttons 7
// and 8 together.
uint32_t ButtonsOfKey(SDLKey key) {
  switch (key) {
    case SDLK_TAB: return Button(6);
    case SDLK_w: return Button(3);
    case SDLK_RETURN: return Button(5);
    case SDLK_LCTRL: return Button(2);
    case SDLK_a: return Button(0);
    case SDLK_s: return Button(2);
    case SDLK_d: return Button(1);
    case SDLK_LSHIFT: return Button(9);
    case SDLK_z: return Button(0);
    case SDLK_x: return Button(1);
    case SDLK_RSHIFT: return Button(10);
    case SDLK_SPACE: return Button(4);
    case SDLK_CAPSLOCK: return Button(3);
    case SDLK_PAGEUP: return Button(8);
    case SDLK_PAGEDOWN: return Button(7);
    case SDLK_ESCAPE: return Button(7) | Button(8);
    case SDLK_UP: return kStickUp;
    case SDLK_LEFT: return kStickLeft;
    case SDLK_DOWN: return kStickDown;
    case SDLK_RIGHT: return kStickRight;
    default: return 0;
  }
}

void RawTouchOfPixel(int32_t x, int32_t y, uint16_t* rawX, uint16_t* rawY) {
  const TouchCalibration& a = kDefaultCalibration;
  // The inverse of (a x raw + b) >> 16, aimed at the middle of the pixel.
  const int64_t wantX = (int64_t{x} << 16) + 32768 - a[2];
  const int64_t wantY = (int64_t{y} << 16) + 32768 - a[5];
  // Division truncates toward zero: with a[0] = 4096 and a[2] = 0, pixel x 10 gives (655360 +
  // 32768) / 4096 = 168, then clamped into 0..65535.
  const int64_t rx = wantX / a[0];
  const int64_t ry = wantY / a[4];
  *rawX = static_cast<uint16_t>(rx < 0 ? 0 : (rx > 65535 ? 65535 : rx));
  *rawY = static_cast<uint16_t>(ry < 0 ? 0 : (ry > 65535 ? 65535 : ry));
}

std::vector<uint32_t> SurfaceColours(const SDL_PixelFormat* format) {
  std::vector<uint32_t> colours(65536);
  for (uint32_t p = 0; p < colours.size(); ++p) {
    // Each channel is shifted up with its low bits left zero, so 0xFFFF asks SDL for (248, 252,
    // 248), not pure white.
    colours[p] = SDL_MapRGB(const_cast<SDL_PixelFormat*>(format), static_cast<Uint8>((p >> 11) << 3),
                            static_cast<Uint8>(((p >> 5) & 63) << 2),
                            static_cast<Uint8>((p & 31) << 3));
  }
  return colours;
}

namespace {

static_assert(kScale == 2, "the window shows each pixel doubled");

// Each row twice as wide, then the row again below it.
template <typename Pixel>
void DrawDoubledRows(const uint16_t* pixels, const std::vector<uint32_t>& colours,
                     SDL_Surface* surface) {
  const size_t rowBytes = sizeof(Pixel) * kDisplayWidth * kScale;
  for (int y = 0; y < kDisplayHeight; ++y) {
    // Display row y fills surface rows 2y and 2y + 1; pitch, not width, steps rows because a
    // surface row may be longer than its pixels.
    uint8_t* row = static_cast<uint8_t*>(surface->pixels) + y * kScale * surface->pitch;
    Pixel* out = reinterpret_cast<Pixel*>(row);
    const uint16_t* source = pixels + y * kDisplayWidth;
    for (int x = 0; x < kDisplayWidth; ++x) {
      const Pixel colour = static_cast<Pixel>(colours[source[x]]);
      out[2 * x] = colour;
      out[2 * x + 1] = colour;
    }
    std::memcpy(row + surface->pitch, row, rowBytes);
  }
}

}  // namespace

void DrawFrameDoubled(const uint16_t* pixels, const std::vector<uint32_t>& colours,
                      SDL_Surface* surface) {
  // The size check keeps every write inside the surface, and a full table lets any 16-bit pixel
  // index it.
  if (surface->w < kDisplayWidth * kScale || surface->h < kDisplayHeight * kScale ||
      colours.size() != 65536) {
    return;
  }
  if (surface->format->BytesPerPixel == 2) {
    DrawDoubledRows<uint16_t>(pixels, colours, surface);
  } else if (surface->format->BytesPerPixel == 4) {
    DrawDoubledRows<uint32_t>(pixels, colours, surface);
  }
}

bool SdlDisplay::InitVideo() {
  const char* named = std::getenv(kVideoDriverVariable);
  if (named && *named) return SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // Asked for no driver by name, SDL would fall back to drawing on the
  // terminal when no window can open: only a window will do.
  setenv(kVideoDriverVariable, kWindowDriver, 1);
  const bool opened = SDL_InitSubSystem(SDL_INIT_VIDEO) == 0;
  // Removed again so the variable does not stay set for later SDL starts or child processes.
  unsetenv(kVideoDriverVariable);
  return opened;
}

SdlDisplay::~SdlDisplay() {
  // Open quits video itself when it fails, so a non-null screen_ marks the one initialisation left
  // to undo.
  if (screen_) SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

bool SdlDisplay::Open() {
  if (!InitVideo()) return false;
  // The display's own depth: a surface of another is converted at every flip.
  screen_ = SDL_SetVideoMode(kDisplayWidth * kScale, kDisplayHeight * kScale, 0, SDL_SWSURFACE);
  if (!screen_) {
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
    return false;
  }
  colours_ = SurfaceColours(screen_->format);
  SDL_WM_SetCaption("Quorral (handheld)", nullptr);
  model_.beforeInputRead = [this] { PumpEvents(); };
  return true;
}

void SdlDisplay::ShowFrame(const uint16_t* pixels) {
  if (!screen_) return;
  // Pumped here too, so a game that only draws still sees input and the window's close.
  PumpEvents();
  if (SDL_LockSurface(screen_) != 0) return;
  DrawFrameDoubled(pixels, colours_, screen_);
  SDL_UnlockSurface(screen_);
  SDL_Flip(screen_);
}

void SdlDisplay::PumpEvents() {
  const uint32_t now = model_.Ticks();
  // Unsigned subtraction survives the tick counter wrapping; lastPump_ 0 means never pumped. After
  // a pump at tick 100, tick 101 is skipped and tick 102 pumps.
  if (now - lastPump_ < kPumpIntervalMs && lastPump_ != 0) return;
  lastPump_ = now;
  SDL_Event event;
  while (SDL_PollEvent(&event)) {
    if (event.type == SDL_QUIT && !quitting_) {
      quitting_ = true;
      if (onQuit) onQuit();
    }
  }
  TakeInput();
}

void SdlDisplay::TakeInput() {
  int count = 0;
  const Uint8* keys = SDL_GetKeyState(&count);
  uint32_t word = 0;
  for (int k = 0; k < count; ++k) {
    if (keys[k]) word |= ButtonsOfKey(static_cast<SDLKey>(k));
  }
  model_.SetButtons(word);
  int x = 0;
  int y = 0;
  const bool touching = (SDL_GetMouseState(&x, &y) & SDL_BUTTON(1)) != 0;
  TouchEvent touch;
  if (touching) {
    touch.pressure = 1;
    // Window coordinates divided by kScale: pointer (101, 57) touches pixel (50, 28).
    RawTouchOfPixel(x / kScale, y / kScale, &touch.x, &touch.y);
  }
  model_.SetTouch(touch);
}
