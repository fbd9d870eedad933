#pragma once
// OffscreenPlatform: the desktop platform for tests, without any display.
// Windows are pbuffers of an EGL context on Mesa's surfaceless platform;
// messages, held keys, the pointer, the mouse and the joysticks are
// scripted; the clock is virtual; a hook sees every frame just before it is
// presented.

#include <cstdint>
#include <array>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "desktop/platform/desktop_platform.h"
#include "desktop/platform/offscreen_input.h"
#include "desktop/platform/virtual_clock.h"

class OffscreenPlatform;

class OffscreenWindow : public PlatformWindow {
 public:
  OffscreenWindow(OffscreenPlatform& platform, const ScreenWindowRequest& request, int32_t samples);
  ~OffscreenWindow() override;

  void SetTitle(const char* text) override { title_ = text ? text : ""; }
  const char* Title() const override { return title_.c_str(); }
  int32_t ClientWidth() const override { return width_; }
  int32_t ClientHeight() const override { return height_; }
  int32_t SampleCount() const override { return samples_; }
  void Show() override { shown_ = true; }
  void Hide() override { shown_ = false; }
  void Raise() override {
    shown_ = true;
    ++raiseCount;
  }
  bool IsShown() const override { return shown_; }
  bool IsFullscreen() const override { return fullscreen_; }
  bool EnterFullscreen(int32_t width, int32_t height) override;
  void ShowWindowed(int32_t width, int32_t height) override;
  bool MakeCurrent() override;
  void SwapBuffers() override;

  bool Valid() const { return surface_ != nullptr; }
  // The picture drawn so far, RGBA rows from the top.
  std::vector<uint8_t> ReadPixels() const;
  // One pixel as 0x00BBGGRR, x and y from the top-left corner.
  uint32_t PixelAt(int32_t x, int32_t y) const;

  int32_t raiseCount = 0;
  int32_t presentCount = 0;

 private:
  bool Resize(int32_t width, int32_t height);

  OffscreenPlatform& platform_;
  void* surface_ = nullptr;  // EGLSurface
  std::string title_;
  int32_t width_;
  int32_t height_;
  int32_t samples_;
  bool shown_ = false;
  bool fullscreen_ = false;
};

class OffscreenPlatform : public DesktopPlatform {
 public:
  // alphaChannel false: a frame buffer of 8-bit red, green and blue alone,
  // as some real screens have.
  explicit OffscreenPlatform(bool alphaChannel = true);
  ~OffscreenPlatform() override;
  OffscreenPlatform(const OffscreenPlatform&) = delete;
  OffscreenPlatform& operator=(const OffscreenPlatform&) = delete;

  // False when EGL offers no offscreen OpenGL context on this machine.
  bool Ready() const { return context_ != nullptr; }

  PlatformWindow* CreateScreenWindow(const ScreenWindowRequest& request) override;
  void DestroyScreenWindow(PlatformWindow* window) override;
  void EnumerateWindows(bool (*visit)(PlatformWindow* window)) override {
    if (window_) visit(window_);
  }
  bool IsWindow(const PlatformWindow* window) override { return window && window == window_; }
  void SetWindowProcedure(WindowProcedure procedure) override { procedure_ = procedure; }
  bool DispatchNextMessage() override;
  // The virtual clock moves on to the next scripted message or to the end
  // of the timeout, whichever comes first.
  bool WaitForMessage(int32_t timeoutMs) override;
  bool InputLayerReady() override { return inputLayerReady; }
  bool ReadKeyboard(uint8_t keys[256]) override;
  bool AsyncKeyDown(int32_t virtualKey) override;
  uint8_t KeyCharacter(int32_t scanCode) override;
  MouseDevice* CreateMouseDevice() override;
  void GetPointerPosition(PlatformWindow* window, int32_t* x, int32_t* y) override;
  void SetPointerPosition(PlatformWindow* window, int32_t x, int32_t y) override;
  uint32_t PointerButtons() override { return pointerButtons; }
  // The scripted buttons are held or not; no press falls between reads.
  uint32_t PointerPresses(uint32_t) override { return 0; }
  void ShowPointer(bool shown) override { pointerVisible = shown; }
  int32_t CountJoysticks() override { return static_cast<int32_t>(joysticks.size()); }
  JoystickDevice* CreateJoystickDevice(int32_t index) override;
  void* GetGlProcAddress(const char* name) override;
  int32_t DesktopWidth() override { return 1024; }
  int32_t DesktopHeight() override { return 768; }
  int32_t DesktopBitsPerPixel() override { return 32; }
  void HoldOffScreenSaver(bool on) override { screenSaverHeldOff = on; }
  EngineClock& Clock() override { return clock; }

  // Script: a message for the current window, delivered by the first pump
  // once the clock has reached atMs (0: the next pump).
  void QueueMessage(WindowMessage message, int32_t param = 0, double atMs = 0);
  void HoldKey(int32_t scanCode, bool held = true);
  void ReleaseAllKeys();
  void HoldVirtualKey(int32_t virtualKey, bool held = true);
  OffscreenWindow* CurrentWindow() const { return window_; }
  // The pbuffer configuration and context, for the window class.
  void* Display() const { return display_; }
  void* Config() const { return config_; }
  void* Context() const { return context_; }

  VirtualClock clock;
  bool keyboardPresent = true;
  bool fullscreenAvailable = true;
  bool windowsAvailable = true;
  bool screenSaverHeldOff = false;
  bool pointerVisible = true;
  bool inputLayerReady = true;
  // The layout's character of each scan code (US at the start).
  uint8_t keyCharacters[256] = {};
  // The pointer in screen coordinates; the window's client area starts at
  // windowLeft, windowTop of the screen.
  int32_t pointerX = 0;
  int32_t pointerY = 0;
  int32_t windowLeft = 100;
  int32_t windowTop = 80;
  uint32_t pointerButtons = 0;
  struct PointerMove {
    bool inWindow;  // client coordinates; else screen coordinates
    int32_t x, y;
  };
  std::vector<PointerMove> pointerMoves;
  ScriptedMouse mouse;
  std::deque<ScriptedJoystick> joysticks;  // attached sticks, by index
  // Runs inside SwapBuffers, before the frame is presented.
  std::function<void(OffscreenWindow&)> presentHook;
  // Runs when a window is destroyed, before it goes.
  std::function<void(OffscreenWindow&)> destroyHook;
  int32_t windowsCreated = 0;

 private:
  bool ChooseConfig(int32_t samples);

  void* display_ = nullptr;  // EGLDisplay
  void* config_ = nullptr;   // EGLConfig
  void* context_ = nullptr;  // EGLContext
  int32_t contextSamples_ = -1;
  bool alphaChannel_ = true;
  OffscreenWindow* window_ = nullptr;
  struct Scripted {
    WindowMessage message;
    int32_t param;
    double atMs;
  };
  std::deque<Scripted> messages_;
  uint8_t keys_[256] = {};
  std::array<bool, 256> virtualKeys_{};
  WindowProcedure procedure_ = nullptr;
};
