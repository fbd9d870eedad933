#pragma once
// What the SDL platform asks of the X server itself, where SDL 2 falls short
// on X11:
// - The pointer now. SDL keeps the pointer's screen position from XInput2's
//   raw events and the position over a window from that window's events;
//   motion sent through XTest (remote desktops, VNC servers, automation)
//   brings no raw events, and outside the window no events either.
// Off X11 every call answers false.

#include <cstdint>

struct SDL_Window;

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
