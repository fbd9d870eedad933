#pragma once
// DesktopPlatform: what the desktop program needs of the system around it:
// the screen window with its OpenGL context, the message pump feeding the
// engine's window procedure, the keyboard state, the clock and the screen
// saver. The SDL back end runs the program; the offscreen back end runs the
// tests without a display.

#include <cstdint>

#include "core/engine_clock.h"
#include "desktop/platform/platform_window.h"
#include "desktop/platform/window_message.h"

class DesktopPlatform {
 public:
  virtual ~DesktopPlatform() = default;

  // A hidden window whose context is current afterwards, or null. The first
  // window creates the context; later windows share it. A multisample
  // request that cannot be met is retried with half the samples, then none.
  virtual PlatformWindow* CreateScreenWindow(const ScreenWindowRequest& request) = 0;
  virtual void DestroyScreenWindow(PlatformWindow* window) = 0;

  // Every message of every window goes to this procedure.
  virtual void SetWindowProcedure(WindowProcedure procedure) = 0;
  // Hands one pending message to the procedure; false when none was pending.
  virtual bool DispatchNextMessage() = 0;

  // Fills keys[256] by engine scan code, bit 7 set while held; false when
  // there is no keyboard to read (keys are then left unchanged).
  virtual bool ReadKeyboard(uint8_t keys[256]) = 0;

  virtual void* GetGlProcAddress(const char* name) = 0;
  virtual int32_t DesktopWidth() = 0;
  virtual int32_t DesktopHeight() = 0;
  virtual int32_t DesktopBitsPerPixel() = 0;
  // While held off, neither the screen saver nor display power saving starts.
  virtual void HoldOffScreenSaver(bool on) = 0;
  // The system pointer over the window: the arrow, or none.
  virtual void ShowPointer(bool shown) = 0;

  virtual EngineClock& Clock() = 0;
};
