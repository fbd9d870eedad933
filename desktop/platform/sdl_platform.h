#pragma once
// SdlPlatform: the desktop platform on SDL2 with an OpenGL compatibility
// context (depth 24, stencil 8, swap interval 0: the engine paces frames).

#include "desktop/platform/desktop_platform.h"
#include "desktop/platform/steady_clock.h"

struct SDL_Window;

class SdlPlatform : public DesktopPlatform {
 public:
  SdlPlatform();
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  PlatformWindow* CreateScreenWindow(const ScreenWindowRequest& request) override;
  void DestroyScreenWindow(PlatformWindow* window) override;
  void SetWindowProcedure(WindowProcedure procedure) override { procedure_ = procedure; }
  bool DispatchNextMessage() override;
  bool ReadKeyboard(uint8_t keys[256]) override;
  void* GetGlProcAddress(const char* name) override;
  int32_t DesktopWidth() override;
  int32_t DesktopHeight() override;
  int32_t DesktopBitsPerPixel() override;
  void HoldOffScreenSaver(bool on) override;
  void ShowPointer(bool shown) override;
  EngineClock& Clock() override { return clock_; }

 private:
  class Window;
  SDL_Window* CreateWithContext(const ScreenWindowRequest& request, int32_t samples);
  Window* FindWindow(uint32_t windowId);

  bool videoReady_ = false;
  void* context_ = nullptr;  // SDL_GLContext, shared by every window
  Window* windows_[4] = {};
  WindowProcedure procedure_ = nullptr;
  SteadyClock clock_;
};
