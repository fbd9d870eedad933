#pragma once
// PlatformWindow: the screen window with its OpenGL context, as the renderer
// sees it. The context belongs to the platform and outlives a switch between
// window and full screen, so textures survive the switch.

#include <cstdint>

struct ScreenWindowRequest {
  const char* title = "";
  int32_t width = 0;    // client size; 0 takes a default size
  int32_t height = 0;
  int32_t samples = 0;  // multisample count asked for; 0 = none
};

class PlatformWindow {
 public:
  virtual ~PlatformWindow() = default;

  virtual void SetTitle(const char* text) = 0;
  virtual const char* Title() const = 0;
  virtual int32_t ClientWidth() const = 0;
  virtual int32_t ClientHeight() const = 0;
  // Samples per pixel the context really has (0 = none).
  virtual int32_t SampleCount() const = 0;

  virtual void Show() = 0;
  virtual void Hide() = 0;
  // Brings the window to the top and makes it the active window.
  virtual void Raise() = 0;
  virtual bool IsShown() const = 0;
  virtual bool IsFullscreen() const = 0;

  // Full screen in a display mode of the given size; false when the display
  // offers no such mode (the window is then left as it was).
  virtual bool EnterFullscreen(int32_t width, int32_t height) = 0;
  // A captioned window with the given client size, at its last position.
  virtual void ShowWindowed(int32_t width, int32_t height) = 0;

  // Makes the window's context current on this thread.
  virtual bool MakeCurrent() = 0;
  virtual void SwapBuffers() = 0;
};
