#pragma once
// ScreenDevice: the display controller and its 2D blitter, driven through
// their registers. It owns the two frame buffers (the one shown, the one
// drawn into), flips them at the display's sync, runs blitter clears,
// fills and rectangle copies (keyed or plain), and holds the 2D drawing
// area, the rasterizer's depth buffer and the current pixel writer with its
// blend level (pixel_writers.h). The device moves no pixel itself: every
// clear, fill and copy is a blitter operation.

#include <cstdint>

class HandheldDevice;
class RegisterBlock;

// Writes one pixel of the back buffer: stores, mixes or adds the colour.
using PixelWriter = void (*)(uint16_t* destination, uint16_t colour);
void StorePixel(uint16_t* destination, uint16_t colour);

inline constexpr uint32_t kFrameBufferA = 0x3101000;
inline constexpr uint32_t kFrameBufferB = 0x3381000;
inline constexpr int32_t kScreenWidth = 320;
inline constexpr int32_t kScreenHeight = 240;
inline constexpr uint32_t kScreenRowBytes = kScreenWidth * 2;
inline constexpr uint32_t kFrameBufferBytes = kScreenRowBytes * kScreenHeight;

struct ScreenDevice {
  uint8_t rotated = 1;
  int32_t blendLevel = 0;  // -255..255, see SetBlendLevel
  uint16_t* frontBuffer = nullptr;
  int32_t width = 0;   // pixels a row of the back and depth buffers
  int32_t height = 0;
  // The 2D drawing area, origin never negative.
  int32_t viewX = 0;
  int32_t viewY = 0;
  int32_t viewWidth = 0;
  int32_t viewHeight = 0;
  uint16_t* backBuffer = nullptr;
  uint16_t* depthBuffer = nullptr;  // width x height, upper memory
  PixelWriter pixelWriter = StorePixel;

  // The hardware as mapped by the open (null before it).
  RegisterBlock* display = nullptr;
  RegisterBlock* blitter = nullptr;
  uint32_t backPhysical = 0;
  uint32_t frontPhysical = 0;
  uint16_t savedDisplayMode = 0;  // register 0x904
  uint16_t savedDisplayMask = 0;  // register 0x90A
  // Frame buffer B, mapped once for the machine it was mapped on.
  uint16_t* frameBufferB = nullptr;
  HandheldDevice* mappedOn = nullptr;
};

// The one device of the program; closed at process exit when open.
ScreenDevice& TheScreenDevice();

// Maps and programs the display and the blitter; the system opens it once,
// with (320, 240, 0). False, after a line on standard output, when /dev/mem,
// a mapping or the depth buffer cannot be had: start-up stops there.
bool OpenScreenDevice(ScreenDevice& device, int32_t width, int32_t height, uint8_t rotated);
// Releases the buffers and restores the display's registers and clock.
void CloseScreenDevice(ScreenDevice& device);
// Frees the depth buffer; the back buffer becomes null.
void ReleaseScreenBuffers(ScreenDevice& device);
// The record as constructed: nothing mapped, StorePixel, rotated set.
void InitScreenDevice(ScreenDevice& device);
// Forgets the hardware without touching it (its machine has gone): the
// record is as constructed. For tests that replace the machine.
void DetachScreenDevice(ScreenDevice& device);

// Shows the back buffer at the next sync; the old front becomes the back
// buffer. Blending never carries into the next frame.
void FlipScreenBuffers(ScreenDevice& device);
// The whole 320 x 240 back buffer to 0, by the blitter.
void ClearScreenBuffer(ScreenDevice& device);
// Fills an absolute rectangle of the back buffer (no clipping).
void BlitterFillRect(ScreenDevice& device, int32_t x, int32_t y, int32_t w, int32_t h,
                     uint32_t colour);
// Copies w x h pixels from (sx, sy) of an upper-memory image (physical
// address, stride bytes a row) to (dx, dy) of the back buffer; the caller
// clips.
void BlitterCopy(ScreenDevice& device, uint32_t source, int32_t sx, int32_t sy, int32_t stride,
                 int32_t dx, int32_t dy, int32_t w, int32_t h);
// The same, source pixels equal to key (RGB565) left out.
void BlitterCopyKeyed(ScreenDevice& device, uint32_t source, int32_t sx, int32_t sy,
                      int32_t stride, int32_t dx, int32_t dy, int32_t w, int32_t h, uint32_t key);
// Waits for the blitter, runs the sync operation and waits for it.
void BlitterSync(ScreenDevice& device);
// (width, height), or (height, width) when rotated.
void GetScreenDeviceSize(const ScreenDevice& device, int32_t* width, int32_t* height);
// The PLL setting for a processor clock in MHz (register 0x910).
void SetProcessorClock(ScreenDevice& device, uint32_t mhz);
uint16_t ProcessorClockSetting(uint32_t mhz);
// Turns a width x height image by 90 degrees in place: the old right column
// becomes the top row.
void RotateScreenBuffer(ScreenDevice& device, uint16_t* buffer);
