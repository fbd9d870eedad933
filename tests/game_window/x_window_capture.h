#pragma once
// Reading a window's picture back from the X server, kept apart so that
// Xlib's macros stay out of the tests.

#include <string>

#include "tests/game/support/scripted_game.h"

class XWindowCapture {
 public:
  XWindowCapture();  // the display of $DISPLAY
  ~XWindowCapture();
  XWindowCapture(const XWindowCapture&) = delete;
  XWindowCapture& operator=(const XWindowCapture&) = delete;

  bool Connected() const { return display_ != nullptr; }
  // The window's picture, RGBA rows from the top; empty when it cannot be
  // read.
  Screenshot Capture(unsigned long window) const;

 private:
  void* display_ = nullptr;
};

// Writes the shot as a PNG file.
bool SaveScreenshot(const Screenshot& shot, const std::string& path);
