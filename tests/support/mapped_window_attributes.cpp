// Linked into the window tests, ahead of Xlib: the attributes of a window
// that is gone read as those of a mapped window, or, with
// QUORRAL_GONE_WINDOW_UNMAPPED set, of an unmapped one. Xlib leaves the
// answer to a failed XGetWindowAttributes untouched, so a caller that reads
// it anyway (SDL asks whether a window is mapped before it hides or shows
// it) reads whatever its stack held; here it reads a worst case every time:
// mapped, SDL hiding the window waits for an unmapping the server never
// sends; unmapped, SDL showing it waits for a mapping.

#include <X11/Xlib.h>
#include <dlfcn.h>

#include <cstdlib>
#include <cstring>

extern "C" Status XGetWindowAttributes(Display* display, Window window,
                                       XWindowAttributes* attributes) {
  using Real = Status (*)(Display*, Window, XWindowAttributes*);
  static const Real real = reinterpret_cast<Real>(dlsym(RTLD_NEXT, "XGetWindowAttributes"));
  const Status status = real(display, window, attributes);
  if (status == 0) {
    std::memset(attributes, 0, sizeof *attributes);
    attributes->x = attributes->y = 1;
    attributes->width = attributes->height = 1;
    attributes->depth = 24;
    attributes->map_state = std::getenv("QUORRAL_GONE_WINDOW_UNMAPPED") ? IsUnmapped : IsViewable;
  }
  return status;
}
