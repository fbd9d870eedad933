#pragma once
// SdlPlatform: the desktop platform on SDL2 with an OpenGL compatibility
// context (depth 24, stencil 8, swap interval 0: the engine paces frames).

#include <atomic>
#include <cstdint>

#include "desktop/platform/desktop_platform.h"
#include "desktop/platform/sdl_joystick.h"
#include "desktop/platform/steady_clock.h"

struct SDL_Window;
union SDL_Event;

class SdlPlatform : public DesktopPlatform {
 public:
  SdlPlatform();
  ~SdlPlatform() override;
  SdlPlatform(const SdlPlatform&) = delete;
  SdlPlatform& operator=(const SdlPlatform&) = delete;

  PlatformWindow* CreateScreenWindow(const ScreenWindowRequest& request) override;
  void DestroyScreenWindow(PlatformWindow* window) override;
  void EnumerateWindows(bool (*visit)(PlatformWindow* window)) override;
  bool IsWindow(const PlatformWindow* window) override;
  void SetWindowProcedure(WindowProcedure procedure) override { procedure_ = procedure; }
  bool DispatchNextMessage() override;
  bool WaitForMessage(int32_t timeoutMs) override;
  bool InputLayerReady() override { return videoReady_; }
  bool ReadKeyboard(uint8_t keys[256]) override;
  // Without video SDL knows no key at all, by virtual key or otherwise; with
  // it the keyboard is always read by scan code.
  bool AsyncKeyDown(int32_t) override { return false; }
  uint8_t KeyCharacter(int32_t scanCode) override;
  MouseDevice* CreateMouseDevice() override;
  void GetPointerPosition(PlatformWindow* window, int32_t* x, int32_t* y) override;
  void SetPointerPosition(PlatformWindow* window, int32_t x, int32_t y) override;
  uint32_t PointerButtons() override;
  uint32_t PointerPresses(uint32_t take) override;
  void ShowPointer(bool shown) override;
  int32_t CountJoysticks() override;
  JoystickDevice* CreateJoystickDevice(int32_t index) override;

  void* GetGlProcAddress(const char* name) override;
  int32_t DesktopWidth() override;
  int32_t DesktopHeight() override;
  int32_t DesktopBitsPerPixel() override;
  void HoldOffScreenSaver(bool on) override;
  EngineClock& Clock() override { return clock_; }

 private:
  class Window;
  SDL_Window* CreateWithContext(const ScreenWindowRequest& request, int32_t samples);
  Window* FindWindow(uint32_t windowId);
  void Dispatch(const SDL_Event& event);
  // The SDL window of one of our windows; null for any other pointer.
  SDL_Window* HandleOf(PlatformWindow* window) const;
  // One of our SDL windows, the way to the screen they are on; null when
  // there is none.
  SDL_Window* AnyHandle() const;
  // Gathers the presses of the pointer's buttons as SDL takes events in.
  static int NotePress(void* self, SDL_Event* event);
  // Marks the window a DestroyNotify names gone; keeps that event and drops
  // every other window-manager event.
  static int KeepWindowEnds(void* self, SDL_Event* event);
  // Asks after the windows a request failed on; true when one is gone.
  bool AskAfterFailedWindows();
  // Hands the close message for a window another client destroyed (once
  // each); false when there was none.
  bool DispatchWindowGone();
  // The pointer as the server has it, asked of window (one of ours) at most
  // once a frame: the answer is kept until the next swap of buffers, or a
  // frame's time. For the pointer over none of our windows, where no event
  // tells of it.
  bool AskServerForPointer(SDL_Window* window, struct X11Pointer* pointer);
  // The one of our windows the pointer is over, as SDL's events tell it.
  SDL_Window* WindowUnderPointer();
  bool JoysticksReady();
  // SDL_PumpEvents, unless the queue was read less than a millisecond ago.
  void PumpUnlessFresh();
  void NotePumped();

  bool videoReady_ = false;
  int32_t joystickState_ = 0;  // 0 not tried, 1 ready, -1 unavailable
  bool hapticReady_ = false;
  SdlJoystickSet joysticks_;  // the sticks open now
  void* context_ = nullptr;  // SDL_GLContext, shared by every window
  Window* windows_[4] = {};
  WindowProcedure procedure_ = nullptr;
  SteadyClock clock_;
  uint64_t lastPump_ = 0;  // clock counter of the last pump; 0 = never
  std::atomic<uint32_t> presses_{0};  // kPointerLeft... pressed, not yet taken
  uint64_t swaps_ = 0;  // frames shown, in any window
  struct ServerPointer {
    uint64_t frame = UINT64_MAX;  // swaps_ when asked
    uint64_t at = 0;              // clock counter when asked
    SDL_Window* window = nullptr;
    bool known = false;
    int32_t windowX = 0, windowY = 0, screenX = 0, screenY = 0;
    uint32_t buttons = 0;
  } asked_;
};
