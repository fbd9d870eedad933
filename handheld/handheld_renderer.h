#pragma once
// HandheldRenderer: what every renderer of the handheld program adds to the
// shared ZezaROZaderozi: the frame clock (milliseconds since the renderer
// was made, from the device's time of day), the blitter clear and the blend
// level of the screen device, and the display's register block, which the
// device identity is read through.

#include <cstdint>

#include "desktop/renderer/zeza_ro_zaderozi.h"

class RegisterBlock;

// The time of day the frame clock counts from.
struct FrameClockOrigin {
  int64_t seconds = 0;
  int32_t microseconds = 0;
};

class HandheldRenderer : public ZezaROZaderozi {
 public:
  // The clock counts from now (so the random seed differs from run to run).
  HandheldRenderer();

  // Milliseconds since clockOrigin, with a fractional part.
  double ReadFrameClock() const;

  // Fills the whole back buffer with colour 0.
  virtual void ClearScreenBuffer() = 0;
  // How pixels are written: 0 stores them; -255..255 blend (the screen
  // device's writers).
  virtual void SetBlendLevel(int32_t level) = 0;
  // The display's registers once the screen is open, else null.
  virtual RegisterBlock* DisplayRegisters() = 0;

  FrameClockOrigin clockOrigin;
};

// The program's renderer as the handheld's; null before start-up.
HandheldRenderer* ActiveHandheldRenderer();

// Makes the handheld program's renderer (defined by the renderer in use).
HandheldRenderer* CreateHandheldRenderer();
