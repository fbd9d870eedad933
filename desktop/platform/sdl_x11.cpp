#include "desktop/platform/sdl_x11.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include "desktop/platform/mouse_device.h"

namespace {

bool X11Handles(SDL_Window* window, Display** display, Window* xwindow) {
  if (!window) return false;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11) {
    return false;
  }
  *display = info.info.x11.display;
  *xwindow = info.info.x11.window;
  return *display != nullptr && *xwindow != 0;
}

}  // namespace

bool QueryX11Pointer(SDL_Window* window, X11Pointer* pointer) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Handles(window, &display, &xwindow)) return false;
  Window root = 0;
  Window child = 0;
  int rootX = 0;
  int rootY = 0;
  int windowX = 0;
  int windowY = 0;
  unsigned int mask = 0;
  if (!XQueryPointer(display, xwindow, &root, &child, &rootX, &rootY, &windowX, &windowY, &mask)) {
    return false;
  }
  pointer->windowX = windowX;
  pointer->windowY = windowY;
  pointer->screenX = rootX;
  pointer->screenY = rootY;
  pointer->buttons = ((mask & Button1Mask) ? kPointerLeft : 0) |
                     ((mask & Button3Mask) ? kPointerRight : 0) |
                     ((mask & Button2Mask) ? kPointerMiddle : 0);
  return true;
}
