#pragma once
// What the SDL platform asks of the X server itself, where SDL 2 falls short
// on X11:
// - The pointer now. SDL keeps the pointer's screen position from XInput2's
//   raw events and the position over a window from that window's events;
//   motion sent through XTest (remote desktops, VNC servers, automation)
//   brings no raw events, and outside the window no events either.
// - Windows another client destroyed. The server tells of it at once
//   (DestroyNotify), which SDL hands on only as a window-manager event. The
//   first request on such a window fails with BadWindow or BadDrawable, and
//   Xlib's default handler of errors ends the process there. The errors on
//   the program's own windows are taken here instead, and the window can
//   then be asked after; so is BadWindow about any other window.
// Off X11 every call answers false.

#include <cstdint>

struct SDL_Window;
union SDL_Event;

struct X11Pointer {
  int32_t windowX = 0;  // in the window's client area
  int32_t windowY = 0;
  int32_t screenX = 0;  // on the window's screen
  int32_t screenY = 0;
  uint32_t buttons = 0;  // held now: kPointerLeft, kPointerRight, kPointerMiddle
};

// The pointer as the server has it now, seen from window; false when
// window is not an X11 window or is gone, or the pointer is on another
// screen.
bool QueryX11Pointer(SDL_Window* window, X11Pointer* pointer);

// The X window of window; 0 when it is not an X11 window.
unsigned long X11WindowOf(SDL_Window* window);
// The X window a window-manager event (SDL_SYSWMEVENT) says was destroyed;
// 0 for any other event.
unsigned long X11WindowDestroyedBy(const SDL_Event& event);

// From now on the errors about window's X window are taken (see above),
// also after the program destroyed it: requests still on their way may
// fail yet. The first call puts the handler of errors in place.
void WatchX11Window(SDL_Window* window);
// Whether an error about window was taken since the last call.
bool TakeX11WindowError(SDL_Window* window);
// Asks the server whether window's X window still exists.
bool X11WindowIsGone(SDL_Window* window);
// Tells SDL that window, which another client destroyed, is no longer
// shown, without a request to the server: SDL would otherwise hide it when
// it is destroyed and wait for the unmapping.
void ForgetShownX11Window(SDL_Window* window);
