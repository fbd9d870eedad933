#pragma once
// SdlDisplay: the model's screen, buttons and touchscreen on a window of
// this machine (SDL 1.2): every frame the display shows is drawn twice its
// size; the keys the game reads on the desktop hold the pad's buttons that
// the handheld reads as those keys; the left mouse button touches the
// screen where the pointer is. Closing the window asks the program to end.

#include <SDL.h>

#include <cstdint>
#include <functional>
#include <vector>

#include "handheld/device/frame_sink.h"

class DeviceModel;

// The button word bits a key holds, 0 for a key without a button.
uint32_t ButtonsOfKey(SDLKey key);

// The raw touchscreen position the default calibration reads as screen
// pixel (x, y).
void RawTouchOfPixel(int32_t x, int32_t y, uint16_t* rawX, uint16_t* rawY);

// The colour of every RGB565 value in a surface's format (65,536 entries).
std::vector<uint32_t> SurfaceColours(const SDL_PixelFormat* format);

// Draws a display frame twice its size onto a locked surface of 2 or 4
// bytes a pixel (others are left as they are), colours from SurfaceColours.
void DrawFrameDoubled(const uint16_t* pixels, const std::vector<uint32_t>& colours,
                      SDL_Surface* surface);

class SdlDisplay : public FrameSink {
 public:
  explicit SdlDisplay(DeviceModel& model) : model_(model) {}
  ~SdlDisplay() override;
  SdlDisplay(const SdlDisplay&) = delete;
  SdlDisplay& operator=(const SdlDisplay&) = delete;

  // Opens the window and takes the model's input; false without a display
  // (SDL_GetError tells why). With no SDL_VIDEODRIVER named, only a window
  // of the window system counts as a display.
  bool Open();
  void ShowFrame(const uint16_t* pixels) override;
  // Takes the window's events into the model's buttons and touch state; at
  // most once every few milliseconds of the model's clock.
  void PumpEvents();

  // Runs when the window is closed.
  std::function<void()> onQuit;

 private:
  void TakeInput();
  // SDL's video, on the driver named in the environment, else on a window.
  static bool InitVideo();

  DeviceModel& model_;
  SDL_Surface* screen_ = nullptr;
  std::vector<uint32_t> colours_;
  uint32_t lastPump_ = 0;
  bool quitting_ = false;
};
