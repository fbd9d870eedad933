#pragma once
// What the core's system commands need of the screen and input layers,
// which are built on top of the core. Each layer fills its entries when it
// starts; an empty entry does nothing (or answers "no").

struct ScreenHooks {
  // The window leaves full screen and hides (around the file dialog and at
  // a breakpoint).
  void (*hideScreenWindow)() = nullptr;
  // Back to the mode the settings name after the file dialog.
  void (*switchToFullscreen)() = nullptr;
  void (*switchToWindowed)() = nullptr;
  // Keyboard polled again and the mouse movement re-armed (after a
  // breakpoint).
  void (*refreshInput)() = nullptr;
  // True when the current OpenGL context offers the named function.
  bool (*glFunctionAvailable)(const char* functionName) = nullptr;
};

ScreenHooks& ActiveScreenHooks();
