/*
 * Reads a window's picture from the X server into a Screenshot and writes shots out as PNG. The
 * constructor opens the default display and the destructor closes it. Capture fetches the whole
 * window as a ZPixmap image, unpacks each pixel into RGBA through the image's channel masks, then
 * frees the image.
 */
#include "tests/game_window/x_window_capture.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <utility>

#include "desktop/image/png_writer.h"

namespace {

// Shifts the pixel down until the mask's lowest set bit reaches bit 0, then keeps the mask's bits.
// For mask 0xFF0000 and pixel 0x123456 the shift is 16 and the result is 0x12; a zero mask gives
// 0.
uint8_t Channel(unsigned long pixel, unsigned long mask) {
  int shift = 0;
  while (mask != 0 && (mask & 1) == 0) {
    mask >>= 1;
    ++shift;
  }
  return static_cast<uint8_t>((pixel >> shift) & mask);
}

}  // namespace

XWindowCapture::XWindowCapture() : display_(XOpenDisplay(nullptr)) {}

XWindowCapture::~XWindowCapture() {
  if (display_) XCloseDisplay(static_cast<Display*>(display_));
}

Screenshot XWindowCapture::Capture(unsigned long window) const {
  Screenshot shot;
  Display* display = static_cast<Display*>(display_);
  XWindowAttributes attributes{};
  // With no display, or a window whose attributes cannot be read, the shot comes back untouched.
  if (!display || !XGetWindowAttributes(display, window, &attributes)) return shot;
  XImage* image = XGetImage(display, window, 0, 0, static_cast<unsigned>(attributes.width),
                            static_cast<unsigned>(attributes.height), AllPlanes, ZPixmap);
  if (!image) return shot;
  shot.width = attributes.width;
  shot.height = attributes.height;
  shot.rgba.resize(static_cast<size_t>(shot.width) * shot.height * 4);
  for (int32_t y = 0; y < shot.height; ++y)
    for (int32_t x = 0; x < shot.width; ++x) {
      const unsigned long pixel = XGetPixel(image, x, y);
      uint8_t* out = &shot.rgba[(static_cast<size_t>(y) * shot.width + x) * 4];
      out[0] = Channel(pixel, image->red_mask);
      out[1] = Channel(pixel, image->green_mask);
      out[2] = Channel(pixel, image->blue_mask);
      out[3] = 255;
    }
  XDestroyImage(image);
  return shot;
}

bool SaveScreenshot(const Screenshot& shot, const std::string& path) {
  std::vector<uint8_t> bgra(shot.rgba);
  // Red and blue trade places in each four-byte pixel of a copy, so the caller's shot keeps its
  // RGBA order.
  for (size_t i = 0; i < bgra.size(); i += 4) std::swap(bgra[i], bgra[i + 2]);
  return WritePngFile(path.c_str(), bgra.data(), shot.width, shot.height);
}
