#pragma once
// DesktopPlatform: what the desktop program needs of the system around it:
// the screen window with its OpenGL context, the message pump feeding the
// engine's window procedure, the keyboard, the pointer, the mouse and the
// joysticks, the clock and the screen saver. The SDL back end runs the
// program; the offscreen back end runs the tests without a display.

#include <cstdint>

#include "core/engine_clock.h"
#include "desktop/platform/joystick_device.h"
#include "desktop/platform/mouse_device.h"
#include "desktop/platform/platform_window.h"
#include "desktop/platform/window_message.h"

class DesktopPlatform {
 public:
  virtual ~DesktopPlatform() = default;

  // The software-driver warning is given once per program instance.
  bool softwareWarningGiven = false;

  // A hidden window whose context is current afterwards, or null. The first
  // window creates the context; later windows share it. A multisample
  // request that cannot be met is retried with half the samples, then none.
  virtual PlatformWindow* CreateScreenWindow(const ScreenWindowRequest& request) = 0;
  virtual void DestroyScreenWindow(PlatformWindow* window) = 0;
  // Calls visit with each top-level window the platform can see, until it
  // answers false. Our back ends see the program's own windows only.
  virtual void EnumerateWindows(bool (*visit)(PlatformWindow* window)) = 0;
  // The window still exists.
  virtual bool IsWindow(const PlatformWindow* window) = 0;

  // Every message of every window goes to this procedure.
  virtual void SetWindowProcedure(WindowProcedure procedure) = 0;
  // Hands one pending message to the procedure; false when none was pending.
  virtual bool DispatchNextMessage() = 0;
  // Waits up to timeoutMs for a message, asleep in the system's event wait,
  // and hands it to the procedure the moment it comes; false when none came
  // in time. A message already pending goes at once.
  virtual bool WaitForMessage(int32_t timeoutMs) = 0;

  // --- Input ---
  // False when the platform has no input-device layer: keys are then only
  // known by virtual key (AsyncKeyDown) and the mouse only as the pointer.
  virtual bool InputLayerReady() = 0;
  // Fills keys[256] by engine scan code, bit 7 set while held; false when
  // the keyboard cannot be read now (keys are then left unchanged). Reading
  // takes in new input without taking any message from the pump.
  virtual bool ReadKeyboard(uint8_t keys[256]) = 0;
  // Whether the key of a virtual-key code is down, for programs without the
  // input layer.
  virtual bool AsyncKeyDown(int32_t virtualKey) = 0;
  // The character the keyboard layout gives the key of an engine scan code,
  // Shift not applied; 0 when it gives none.
  virtual uint8_t KeyCharacter(int32_t scanCode) = 0;

  // The mouse as a device, owned by the caller; null when there is none.
  virtual MouseDevice* CreateMouseDevice() = 0;
  // The pointer in client coordinates of window, or in screen coordinates
  // when window is null.
  virtual void GetPointerPosition(PlatformWindow* window, int32_t* x, int32_t* y) = 0;
  virtual void SetPointerPosition(PlatformWindow* window, int32_t x, int32_t y) = 0;
  // The buttons held now: kPointerLeft, kPointerRight, kPointerMiddle.
  virtual uint32_t PointerButtons() = 0;
  // The buttons pressed over the program's windows since a call took them,
  // however short the press: a click between two reads is still seen. The
  // call takes the presses of the buttons in `take`; the others stay.
  virtual uint32_t PointerPresses(uint32_t take) = 0;
  // The system pointer over the window: the arrow, or none.
  virtual void ShowPointer(bool shown) = 0;

  // Joysticks attached now; each is opened as a device owned by the caller
  // (null when it cannot be opened).
  virtual int32_t CountJoysticks() = 0;
  virtual JoystickDevice* CreateJoystickDevice(int32_t index) = 0;

  virtual void* GetGlProcAddress(const char* name) = 0;
  virtual int32_t DesktopWidth() = 0;
  virtual int32_t DesktopHeight() = 0;
  virtual int32_t DesktopBitsPerPixel() = 0;
  // While held off, neither the screen saver nor display power saving starts.
  virtual void HoldOffScreenSaver(bool on) = 0;

  virtual EngineClock& Clock() = 0;
};
