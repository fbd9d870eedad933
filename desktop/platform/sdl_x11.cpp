#include "desktop/platform/sdl_x11.h"

#include <SDL2/SDL.h>
#include <SDL2/SDL_syswm.h>

#include <dlfcn.h>

#include <atomic>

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

// Xlib calls its handler of errors with nothing of ours, so what the
// handler needs lives here: the X windows watched, the last kWatched of
// them, and whether an error about each was taken.
constexpr int kWatched = 16;
std::atomic<XID> watchedWindows[kWatched];
std::atomic<bool> windowErred[kWatched];
std::atomic<int> watchedCount{0};
XErrorHandler nextHandler = nullptr;

int WatchedSlot(XID xwindow) {
  const int count = watchedCount.load() < kWatched ? watchedCount.load() : kWatched;
  for (int i = 0; i < count; ++i) {
    if (watchedWindows[i].load() == xwindow) return i;
  }
  return -1;
}

// The errors a request on a window that no longer exists gives: about the
// window or drawable, or from an extension drawing into it (GLX, Present).
bool AboutAMissingWindow(int code) {
  return code == BadWindow || code == BadDrawable || code >= FirstExtensionError;
}

int TakeWindowErrors(Display* display, XErrorEvent* error) {
  const int slot = AboutAMissingWindow(error->error_code) ? WatchedSlot(error->resourceid) : -1;
  if (slot >= 0) {
    windowErred[slot] = true;
    return 0;
  }
  // Any other window may be gone as well: another client's, a window
  // manager's frame, or the one SDL reads from a failed answer about a
  // window of ours that is gone (its parent, say, which the answer never
  // filled in). The request did nothing, and nothing of ours hangs on it.
  if (error->error_code == BadWindow) return 0;
  // Any other error ends the process as it did before.
  return nextHandler ? nextHandler(display, error) : 0;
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

unsigned long X11WindowOf(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  return X11Handles(window, &display, &xwindow) ? xwindow : 0;
}

unsigned long X11WindowDestroyedBy(const SDL_Event& event) {
  if (event.type != SDL_SYSWMEVENT || !event.syswm.msg) return 0;
  const SDL_SysWMmsg& message = *event.syswm.msg;
  if (message.subsystem != SDL_SYSWM_X11 || message.msg.x11.event.type != DestroyNotify) return 0;
  return message.msg.x11.event.xdestroywindow.window;
}

void WatchX11Window(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Handles(window, &display, &xwindow) || WatchedSlot(xwindow) >= 0) return;
  if (watchedCount.load() == 0) nextHandler = XSetErrorHandler(TakeWindowErrors);
  const int slot = watchedCount.fetch_add(1) % kWatched;
  windowErred[slot] = false;
  watchedWindows[slot] = xwindow;
}

bool TakeX11WindowError(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Handles(window, &display, &xwindow)) return false;
  const int slot = WatchedSlot(xwindow);
  return slot >= 0 && windowErred[slot].exchange(false);
}

bool X11WindowIsGone(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  if (!X11Handles(window, &display, &xwindow)) return false;
  XWindowAttributes attributes;
  // A window that is gone answers BadWindow, which the handler takes.
  return XGetWindowAttributes(display, xwindow, &attributes) == 0;
}

// SDL takes the window for hidden when it reads an UnmapNotify about it; one
// put into the connection's own queue reaches it at the next pump, with no
// request made.
void ForgetShownX11Window(SDL_Window* window) {
  Display* display = nullptr;
  Window xwindow = 0;
  if ((SDL_GetWindowFlags(window) & SDL_WINDOW_SHOWN) == 0) return;
  if (!X11Handles(window, &display, &xwindow)) return;
  XEvent event{};
  event.xunmap.type = UnmapNotify;
  event.xunmap.display = display;
  event.xunmap.event = xwindow;
  event.xunmap.window = xwindow;
  XPutBackEvent(display, &event);
  SDL_PumpEvents();
}

// Mesa's software rasterizer asks the size of the window it draws into at
// every frame and takes the answer whether the request failed or not: for a
// window another client destroyed it took whatever its stack held, and made
// and cleared buffers of that size (seconds of it, or all memory). A failed
// request here answers a drawable of no size.
extern "C" Status XGetGeometry(Display* display, Drawable drawable, Window* root, int* x, int* y,
                               unsigned int* width, unsigned int* height, unsigned int* border,
                               unsigned int* depth) {
  using Real = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned int*, unsigned int*,
                          unsigned int*, unsigned int*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XGetGeometry"));
  const Status status = real ? real(display, drawable, root, x, y, width, height, border, depth) : 0;
  if (status == 0) {
    *root = 0;
    *x = *y = 0;
    *width = *height = *border = *depth = 0;
  }
  return status;
}
