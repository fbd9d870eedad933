/*
 * Drives the display controller and its 2D blitter through mapped register blocks.
 * OpenScreenDevice saves two display registers and maps both frame buffers. It makes buffer A the
 * one scanned out and B the one drawn into, then clears it, allocates the depth buffer and hands
 * both buffers to the rasterizer. Each clear, fill and copy writes its registers and goes through
 * RunBlitter, which waits, starts, waits and then runs a small sync operation. FlipScreenBuffers
 * swaps the physical and mapped addresses as a pair, then reprograms scan-out at a fresh sync. The
 * one device lives in a constinit holder whose destructor closes it at process exit.
 */
#include "handheld/graphics/screen_device.h"

#include <cstdio>
#include <cstring>
#include <utility>
#include <vector>

#include "handheld/device/blitter_model.h"
#include "handheld/device/display_model.h"
#include "handheld/device/handheld_device.h"
#include "handheld/graphics/fixed_gl/gl_context.h"
#include "handheld/upper_memory.h"

namespace {

// The run register's busy bit, polled until it clears.
constexpr uint32_t kBusy = 1;
// A blitter or display that stopped answering cannot hang the program.
constexpr int32_t kPollLimit = 1000000;

constexpr uint32_t kDisplayMode = 0x904;
constexpr uint32_t kDisplayMask = 0x90A;
constexpr uint32_t kClockSetting = 0x910;
constexpr uint32_t kFirstScanOutLow = 0x290E;
constexpr uint32_t kFirstScanOutHigh = 0x2910;
constexpr uint16_t kOpenClock = 0x5904;
constexpr uint16_t kCloseClock = 0x4904;

constexpr uint32_t kDestination = 0x20;
constexpr uint32_t kSourceCopy = 0x1A0;
// Width in the low half and height in the high half, the same word Size(320, 240) gives.
constexpr uint32_t kClearSize = 320 | 240u << 16;

// The device's static set-up and its close at process exit.
struct ScreenDeviceStaticInit {
  ScreenDevice device;
  ~ScreenDeviceStaticInit() {
    // Closes at exit only when the display was mapped, so a program that never opened the device
    // touches no hardware.
    if (device.display) CloseScreenDevice(device);
  }
};

// Built at compile time: no other static object can see it unbuilt.
constinit ScreenDeviceStaticInit holder;

void WaitForBlitter(ScreenDevice& d) {
  // Stops when the busy bit clears or after kPollLimit reads. In the second case it returns with
  // nothing reported, and the next operation starts anyway.
  for (int32_t i = 0; i < kPollLimit && (d.blitter->Read32(kBlitRun) & kBusy) != 0; ++i) {
  }
}

void WaitForSync(ScreenDevice& d, bool set) {
  for (int32_t i = 0; i < kPollLimit; ++i) {
    // Waits until the sync bit equals set. After kPollLimit reads it gives up silently.
    if (((d.display->Read16(kDisplayStatus) & kDisplaySync) != 0) == set) return;
  }
}

void RunSyncOperation(ScreenDevice& d) {
  RegisterBlock& b = *d.blitter;
  // A small pattern operation on frame buffer A that every blitter operation ends with. It
  // overwrites several registers, so each operation writes all the registers it uses anew.
  b.Write32(kBlitDstControl, 0x60);
  b.Write32(kBlitDstAddress, kFrameBufferA);
  b.Write32(kBlitDstStride, 4);
  b.Write32(kBlitSrcControl, 0x120);
  b.Write32(kBlitPatternControl, 0x30);
  b.Write32(kBlitForeground, 0xFFFFFFFF);
  b.Write32(kBlitBackground, 0xFFFFFFFF);
  b.Write32(kBlitSize, 32 | 1u << 16);
  b.Write32(kBlitOperation, 0x7AA);
  b.Write32(kBlitRun, 1);
  WaitForBlitter(d);
}

// Steps 2 to 5 of every operation: wait, run, wait, sync.
void RunBlitter(ScreenDevice& d) {
  WaitForBlitter(d);
  d.blitter->Write32(kBlitRun, 1);
  WaitForBlitter(d);
  RunSyncOperation(d);
}

uint32_t Size(int32_t w, int32_t h) {
  // The width is masked to 16 bits and the height shifted above it. Size(32, 1) is 0x10020.
  return (static_cast<uint32_t>(w) & 0xFFFF) | static_cast<uint32_t>(h) << 16;
}

// The destination registers of a fill or copy at (x, y) of the back buffer.
void WriteDestination(ScreenDevice& d, int32_t x, int32_t y) {
  // For example, (3, 2) is 2 * 640 + 6 = 1286 bytes past the back buffer. Bit 1 is set, so the
  // upper-half flag goes on and the register gets the address rounded down to a multiple of 4.
  const uint32_t address = d.backPhysical + kScreenRowBytes * static_cast<uint32_t>(y) +
                           2 * static_cast<uint32_t>(x);
  d.blitter->Write32(kBlitDstControl, kDestination | ((address & 2) != 0 ? kBlitUpperHalf : 0));
  d.blitter->Write32(kBlitDstAddress, address & ~uint32_t{3});
  d.blitter->Write32(kBlitDstStride, kScreenRowBytes);
}

void Copy(ScreenDevice& d, uint32_t source, int32_t sx, int32_t sy, int32_t stride, int32_t dx,
          int32_t dy, int32_t w, int32_t h, uint32_t operation) {
  // Does nothing before the blitter is mapped.
  if (!d.blitter) return;
  // The odd flag follows the exact address: an odd stride moves odd rows
  // onto the other half of their word.
  const uint32_t address = source + static_cast<uint32_t>(sy) * static_cast<uint32_t>(stride) +
                           2 * static_cast<uint32_t>(sx);
  WriteDestination(d, dx, dy);
  RegisterBlock& b = *d.blitter;
  b.Write32(kBlitSrcControl, kSourceCopy | ((address & 2) != 0 ? kBlitUpperHalf : 0));
  b.Write32(kBlitSrcAddress, address & ~uint32_t{3});
  b.Write32(kBlitSrcStride, static_cast<uint32_t>(stride));
  b.Write32(kBlitPatternControl, 0);
  b.Write32(kBlitSize, Size(w, h));
  b.Write32(kBlitOperation, operation);
  RunBlitter(d);
}

bool MapHardware(ScreenDevice& d) {
  HandheldDevice& machine = ActiveDevice();
  const int mem = UpperMemoryFile();
  d.display = machine.MapRegisters(mem, kDisplayRegistersPhysical, kDisplayRegisterBytes);
  d.blitter = machine.MapRegisters(mem, kBlitterRegistersPhysical, kBlitterRegisterBytes);
  if (!d.display || !d.blitter) {
    std::printf("Cannot map the display through /dev/mem\n");
    // Both are cleared, so a half-successful mapping is not kept.
    d.display = d.blitter = nullptr;
    return false;
  }
  std::printf("Got blitter at: %p\n", static_cast<void*>(d.blitter));
  return true;
}

}  // namespace

ScreenDevice& TheScreenDevice() { return holder.device; }

void StorePixel(uint16_t* destination, uint16_t colour) { *destination = colour; }

bool OpenScreenDevice(ScreenDevice& d, int32_t width, int32_t height, uint8_t rotated) {
  // Nothing is mapped unless upper memory could be set up first.
  if (!InitUpperMemory()) return false;
  // Frees a depth buffer from an earlier open before the fields are reset.
  ReleaseScreenBuffers(d);
  d.rotated = rotated;
  d.width = width;
  d.height = height;
  d.viewX = d.viewY = 0;
  d.viewWidth = width;
  d.viewHeight = height;
  d.frontBuffer = nullptr;
  if (!MapHardware(d)) return false;

  RegisterBlock& display = *d.display;
  // The mode and mask are saved for CloseScreenDevice to write back.
  d.savedDisplayMode = display.Read16(kDisplayMode);
  d.savedDisplayMask = display.Read16(kDisplayMask);
  display.Write16(kDisplayMask, 0xFFFF);
  // A read-modify-write that sets one bit and keeps the others.
  display.Write16(kDisplayMode, static_cast<uint16_t>(display.Read16(kDisplayMode) | 0x400));

  HandheldDevice& machine = ActiveDevice();
  const int mem = UpperMemoryFile();
  d.frontBuffer =
      reinterpret_cast<uint16_t*>(machine.MapMemory(mem, kFrameBufferA, kFrameBufferBytes));
  // Buffer B is mapped once per machine; a new machine (as in tests) maps it again.
  if (!d.frameBufferB || d.mappedOn != &machine) {
    d.frameBufferB =
        reinterpret_cast<uint16_t*>(machine.MapMemory(mem, kFrameBufferB, kFrameBufferBytes));
    d.mappedOn = &machine;
  }
  if (!d.frontBuffer || !d.frameBufferB) {
    std::printf("Cannot map the frame buffers through /dev/mem\n");
    // Resets the record to its constructed state without writing any register.
    DetachScreenDevice(d);
    return false;
  }

  display.Write16(kClockSetting, kOpenClock);
  // The 32-bit scan-out address is written as two 16-bit halves, and each half is copied to the
  // first-scan-out registers.
  display.Write16(kScanOutLow, static_cast<uint16_t>(kFrameBufferA));
  display.Write16(kFirstScanOutLow, display.Read16(kScanOutLow));
  display.Write16(kScanOutHigh, static_cast<uint16_t>(kFrameBufferA >> 16));
  display.Write16(kFirstScanOutHigh, display.Read16(kScanOutHigh));
  // B is drawn into while A is shown.
  d.backPhysical = kFrameBufferB;
  d.frontPhysical = kFrameBufferA;

  // The warm-up: an operation that leaves memory as it is.
  RegisterBlock& b = *d.blitter;
  b.Write32(kBlitDstControl, 0x60);
  b.Write32(kBlitDstAddress, kFrameBufferA);
  b.Write32(kBlitSrcControl, 0x100);
  b.Write32(kBlitPatternControl, 0);
  b.Write32(kBlitSize, 8 | 1u << 16);
  b.Write32(kBlitOperation, 0x3AA);
  d.backBuffer = d.frameBufferB;
  b.Write32(kBlitRun, 1);
  WaitForBlitter(d);

  ClearScreenBuffer(d);
  std::printf("BackBuffer is %p (virtual)\n", static_cast<void*>(d.backBuffer));
  // Two bytes a pixel, computed in 64 bits: 320 x 240 gives 153600. A zero size gives 0 bytes, no
  // buffer and a failed open.
  const uint64_t depthBytes = uint64_t{static_cast<uint32_t>(width)} * static_cast<uint32_t>(height) * 2;
  d.depthBuffer = depthBytes > 0 && depthBytes <= UINT32_MAX
                      ? static_cast<uint16_t*>(UpperMalloc(static_cast<uint32_t>(depthBytes)))
                      : nullptr;
  if (!d.depthBuffer) {
    std::printf("No memory for the depth buffer\n");
    return false;
  }
  // The rasterizer draws into the back buffer and tests against this depth buffer.
  swr::InitContext(d.backBuffer, d.depthBuffer, width, height);
  return true;
}

void ReleaseScreenBuffers(ScreenDevice& d) {
  if (d.depthBuffer) {
    UpperFree(d.depthBuffer);
    d.depthBuffer = nullptr;
  }
  // The back buffer is only forgotten here, not unmapped.
  d.backBuffer = nullptr;
}

void CloseScreenDevice(ScreenDevice& d) {
  ReleaseScreenBuffers(d);
  std::printf("Cleaning up...");
  // The saved registers are restored only when both blocks are mapped.
  if (d.display && d.blitter) {
    d.display->Write16(kDisplayMode, d.savedDisplayMode);
    d.display->Write16(kDisplayMask, d.savedDisplayMask);
    // The blitter finishes before the clock setting is changed.
    WaitForBlitter(d);
    d.display->Write16(kClockSetting, kCloseClock);
  }
  ReleaseUpperMemory();
  d.display = nullptr;
  d.blitter = nullptr;
}

void InitScreenDevice(ScreenDevice& d) { d = ScreenDevice(); }

void DetachScreenDevice(ScreenDevice& d) { InitScreenDevice(d); }

void FlipScreenBuffers(ScreenDevice& d) {
  if (!d.display || !d.blitter) return;
  // Physical and mapped addresses are swapped together, so the blitter and the rasterizer keep
  // targeting the same buffer.
  std::swap(d.backPhysical, d.frontPhysical);
  std::swap(d.backBuffer, d.frontBuffer);
  WaitForBlitter(d);
  // If sync is already on, it first waits for it to end. The scan-out write then lands at the
  // start of a fresh sync, not the tail of the current one.
  if ((d.display->Read16(kDisplayStatus) & kDisplaySync) != 0) WaitForSync(d, false);
  WaitForSync(d, true);
  d.display->Write16(kScanOutLow, static_cast<uint16_t>(d.frontPhysical));
  d.display->Write16(kScanOutHigh, static_cast<uint16_t>(d.frontPhysical >> 16));
  // The rasterizer is moved to the new back buffer; the depth buffer stays the same.
  swr::SetRenderBuffers(d.backBuffer, d.depthBuffer);
  d.pixelWriter = StorePixel;
  d.blendLevel = 0;
}

void ClearScreenBuffer(ScreenDevice& d) {
  if (!d.blitter) return;
  RegisterBlock& b = *d.blitter;
  b.Write32(kBlitDstControl, kDestination);
  // Always clears from the start of the back buffer at the full kClearSize, whatever width and
  // height were opened.
  b.Write32(kBlitDstAddress, d.backPhysical);
  b.Write32(kBlitDstStride, kScreenRowBytes);
  b.Write32(kBlitPatternControl, 0x30);
  b.Write32(kBlitForeground, 0);
  b.Write32(kBlitBackground, 0);
  b.Write32(kBlitSize, kClearSize);
  b.Write32(kBlitOperation, 0x3F0);
  RunBlitter(d);
}

void BlitterFillRect(ScreenDevice& d, int32_t x, int32_t y, int32_t w, int32_t h,
                     uint32_t colour) {
  if (!d.blitter) return;
  WriteDestination(d, x, y);
  RegisterBlock& b = *d.blitter;
  b.Write32(kBlitSrcControl, 0);
  b.Write32(kBlitPatternControl, 0x30);
  // Only the low 16 bits, one RGB565 colour, are used, written as both foreground and background.
  b.Write32(kBlitForeground, colour & 0xFFFF);
  b.Write32(kBlitBackground, colour & 0xFFFF);
  b.Write32(kBlitSize, Size(w, h));
  b.Write32(kBlitOperation, 0x7F0);
  RunBlitter(d);
}

void BlitterCopy(ScreenDevice& d, uint32_t source, int32_t sx, int32_t sy, int32_t stride,
                 int32_t dx, int32_t dy, int32_t w, int32_t h) {
  Copy(d, source, sx, sy, stride, dx, dy, w, h, 0x7CC);
}

void BlitterCopyKeyed(ScreenDevice& d, uint32_t source, int32_t sx, int32_t sy, int32_t stride,
                      int32_t dx, int32_t dy, int32_t w, int32_t h, uint32_t key) {
  // The key rides in the operation word's high half. Key 0xF81F gives 0xF81F0FCC.
  Copy(d, source, sx, sy, stride, dx, dy, w, h, (key & 0xFFFF) << 16 | 0xFCC);
}

void BlitterSync(ScreenDevice& d) {
  if (!d.blitter) return;
  WaitForBlitter(d);
  RunSyncOperation(d);
}

void GetScreenDeviceSize(const ScreenDevice& d, int32_t* width, int32_t* height) {
  *width = d.rotated != 0 ? d.height : d.width;
  *height = d.rotated != 0 ? d.width : d.height;
}

uint16_t ProcessorClockSetting(uint32_t mhz) {
  // Worked through: 200 MHz gives 600000000 / 7372800 = 81, then 81 - 8 = 73, so the result is
  // 0x4904. Below 8 the subtraction wraps: 10 MHz gives 4, and (4 - 8) & 0xFF is 0xFC.
  const uint32_t m = mhz * 3000000u / 7372800u;  // wraps as the device does
  return static_cast<uint16_t>(((m - 8) & 0xFF) << 8 | 0x04);
}

void SetProcessorClock(ScreenDevice& d, uint32_t mhz) {
  // Does nothing before the display is mapped.
  if (d.display) d.display->Write16(kClockSetting, ProcessorClockSetting(mhz));
}

void RotateScreenBuffer(ScreenDevice& d, uint16_t* buffer) {
  const int32_t w = d.width;
  const int32_t h = d.height;
  if (!buffer || w <= 0 || h <= 0) return;
  // A temporary copy of w * h pixels, so the buffer must hold at least that many.
  std::vector<uint16_t> turned(static_cast<size_t>(w) * static_cast<size_t>(h));
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      // Pixel (x, y) moves to row w - 1 - x, column y of an image h wide. With 320 x 240, (319, 0)
      // lands at index 0 and (0, 0) at 319 * 240.
      turned[static_cast<size_t>(w - 1 - x) * static_cast<size_t>(h) + static_cast<size_t>(y)] =
          buffer[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)];
    }
  }
  // The turned image overwrites the original: it is now h pixels wide and w tall.
  std::memcpy(buffer, turned.data(), turned.size() * sizeof(uint16_t));
}
