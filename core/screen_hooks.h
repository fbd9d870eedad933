#pragma once
// What the core's system commands need of the screen and input layers,
// which are built on top of the core. Each layer fills its entries when it
// starts; an empty entry does nothing (or answers "no").

struct ScreenHooks {
  // The window leaves full screen and hides (around the file dialog).
  void (*hideScreenWindow)() = nullptr;
  // The main window hides in the mode it is in (at a breakpoint; the next
  // frame shows it again).
  void (*hideMainWindow)() = nullptr;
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
