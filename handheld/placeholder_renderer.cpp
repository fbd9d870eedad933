/*
 * Drives the handheld's display and blitter registers directly to keep a cleared screen flipping
 * at the frame rate. OpenScreen maps the registers and both frame buffers, then each ShowFrame
 * swaps the buffers at the display's sync edge, blits the new back buffer to zero and spins on the
 * device clock until the frame's due time. FlipScreenBuffers and ClearScreenBuffer share the front
 * and back pointers and physical addresses, so MapScreen has to succeed before either touches the
 * hardware; without the register mappings ShowFrame only keeps the pace.
 */
#include "handheld/placeholder_renderer.h"

#include <cstdio>
#include <utility>

#include "desktop/image/image_saving.h"
#include "handheld/device/blitter_model.h"
#include "handheld/device/display_model.h"
#include "handheld/device/handheld_device.h"
#include "handheld/upper_memory.h"

namespace {

// Bytes per 320-pixel row at two bytes a pixel, the stride the clear uses.
constexpr uint32_t kRowBytes = 640;
// Blit size packs the width in the low 16 bits and the height in the high: 320 | 240 << 16 is
// 0xF00140.
constexpr uint32_t kClearSize = 320 | 240u << 16;
// Bit 0 of the run register reads 1 while the blitter is working.
constexpr uint32_t kBusy = 1;
// Reads each wait makes before it gives up and returns.
constexpr int32_t kPollLimit = 1000000;

// Display registers the open sets, and the first scan-out pair.
constexpr uint32_t kDisplayMode = 0x904;
constexpr uint32_t kDisplayMask = 0x90A;
constexpr uint32_t kClockSetting = 0x910;
constexpr uint32_t kFirstScanOutLow = 0x290E;
constexpr uint32_t kFirstScanOutHigh = 0x2910;

}  // namespace

bool PlaceholderRenderer::OpenScreen(int32_t w, int32_t h, int32_t, int32_t framesPerSecond,
                                     int32_t multisamples) {
  frameInterval = FrameIntervalOf(framesPerSecond);
  width = w;
  height = h;
  multisampleCount = multisamples;
  // The register mappings need upper memory open first, and the clear needs the mapped blitter.
  if (!InitUpperMemory() || !MapScreen()) return false;
  ClearScreenBuffer();
  // The first frame is due at once, so the first ShowFrame's clock reads are already past it and
  // it does not spin.
  nextFrameDue = ReadFrameClock();
  // A zero size selects the whole screen.
  SetViewport(0, 0, 0, 0);
  return true;
}

bool PlaceholderRenderer::MapScreen() {
  HandheldDevice& device = ActiveDevice();
  const int mem = UpperMemoryFile();
  display_ = device.MapRegisters(mem, kDisplayRegistersPhysical, kDisplayRegisterBytes);
  blitter_ = device.MapRegisters(mem, kBlitterRegistersPhysical, kBlitterRegisterBytes);
  frontBuffer = reinterpret_cast<uint16_t*>(device.MapMemory(mem, kFrameBufferA, kFrameBufferBytes));
  backBuffer = reinterpret_cast<uint16_t*>(device.MapMemory(mem, kFrameBufferB, kFrameBufferBytes));
  if (!display_ || !blitter_ || !frontBuffer || !backBuffer) {
    std::printf("Cannot map the display through /dev/mem\n");
    // Nulling both register pointers makes ShowFrame and ClearScreenBuffer skip the hardware
    // later.
    display_ = blitter_ = nullptr;
    return false;
  }
  frontPhysical = kFrameBufferA;
  backPhysical = kFrameBufferB;
  display_->Write16(kDisplayMask, 0xFFFF);
  // Sets bit 0x400 of the mode, keeping its other bits as read.
  display_->Write16(kDisplayMode, static_cast<uint16_t>(display_->Read16(kDisplayMode) | 0x400));
  display_->Write16(kClockSetting, 0x5904);
  // Both scan-out pairs at frame buffer A, which is shown first.
  display_->Write16(kScanOutLow, static_cast<uint16_t>(kFrameBufferA));
  // Each first-pair register copies the value read back from the main pair, so both pairs hold
  // frame buffer A's halves.
  display_->Write16(kFirstScanOutLow, display_->Read16(kScanOutLow));
  display_->Write16(kScanOutHigh, static_cast<uint16_t>(kFrameBufferA >> 16));
  display_->Write16(kFirstScanOutHigh, display_->Read16(kScanOutHigh));
  return true;
}

bool PlaceholderRenderer::SwitchToFullscreen() {
  fullscreen = 1;
  return true;
}

bool PlaceholderRenderer::SwitchToWindowed() {
  fullscreen = 0;
  return true;
}

double PlaceholderRenderer::ShowFrame() {
  const double start = ReadFrameClock();
  if (display_) {
    // Only a mapped display is flipped and cleared; the wait below runs either way.
    FlipScreenBuffers();
    ClearScreenBuffer();
  }
  double now = start;
  // Spins for the time still left, then rereads the clock until it reaches the due time.
  while (now < nextFrameDue) {
    ActiveDevice().Clock().Spin(nextFrameDue - now);
    now = ReadFrameClock();
  }
  nextFrameDue = NextFrameDue(nextFrameDue, frameInterval, now);
  // Example: start 100, due 116, clock 116.4 after the spin gives 17.4.
  return now - start + 1.0;
}

void PlaceholderRenderer::SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  // Example: SetViewport(5, 5, 0, 10) becomes 0, 0, width, height, so the position is dropped as
  // well.
  if (w <= 0 || h <= 0) {
    x = 0;
    y = 0;
    w = width;
    h = height;
  }
  viewportX = x;
  viewportY = y;
  viewportWidth = w;
  viewportHeight = h;
}

void PlaceholderRenderer::FlipScreenBuffers() {
  // Addresses and pointers swap together, so the back pair names the buffer that was on screen
  // until this flip.
  std::swap(frontPhysical, backPhysical);
  std::swap(frontBuffer, backBuffer);
  // Any blit into the buffer now in front ends before it is shown.
  WaitForBlitter();
  // The new address is written at the start of a sync pulse.
  if ((display_->Read16(kDisplayStatus) & kDisplaySync) != 0) WaitForSync(false);
  WaitForSync(true);
  display_->Write16(kScanOutLow, static_cast<uint16_t>(frontPhysical));
  display_->Write16(kScanOutHigh, static_cast<uint16_t>(frontPhysical >> 16));
  // Blend level starts each frame at 0.
  blendLevel = 0;
}

void PlaceholderRenderer::WaitForSync(bool set) {
  for (int32_t i = 0; i < kPollLimit; ++i) {
    // After kPollLimit reads it returns without notice, and the caller writes the address anyway.
    if (((display_->Read16(kDisplayStatus) & kDisplaySync) != 0) == set) return;
  }
}

void PlaceholderRenderer::ClearScreenBuffer() {
  if (!blitter_) return;
  // Clears the whole 320 by 240 buffer at backPhysical with both colours 0; after a flip that is
  // the buffer just taken off screen.
  blitter_->Write32(kBlitDstControl, 0x20);
  blitter_->Write32(kBlitDstAddress, backPhysical);
  blitter_->Write32(kBlitDstStride, kRowBytes);
  blitter_->Write32(kBlitPatternControl, 0x30);
  blitter_->Write32(kBlitForeground, 0);
  blitter_->Write32(kBlitBackground, 0);
  blitter_->Write32(kBlitSize, kClearSize);
  blitter_->Write32(kBlitOperation, 0x3F0);
  RunBlitter();
}

void PlaceholderRenderer::WaitForBlitter() {
  // Stops after kPollLimit reads even if the busy bit stays set.
  for (int32_t i = 0; i < kPollLimit && (blitter_->Read32(kBlitRun) & kBusy) != 0; ++i) {
  }
}

void PlaceholderRenderer::RunBlitter() {
  // The previous blit has to end before the run bit is set again.
  WaitForBlitter();
  blitter_->Write32(kBlitRun, 1);
  WaitForBlitter();
  // The sync operation: nothing drawn, the blitter's work done.
  blitter_->Write32(kBlitDstControl, 0x60);
  blitter_->Write32(kBlitDstAddress, kFrameBufferA);
  blitter_->Write32(kBlitDstStride, 4);
  blitter_->Write32(kBlitSrcControl, 0x120);
  blitter_->Write32(kBlitPatternControl, 0x30);
  blitter_->Write32(kBlitForeground, 0xFFFFFFFF);
  blitter_->Write32(kBlitBackground, 0xFFFFFFFF);
  blitter_->Write32(kBlitSize, 32 | 1u << 16);
  blitter_->Write32(kBlitOperation, 0x7AA);
  blitter_->Write32(kBlitRun, 1);
  WaitForBlitter();
}

void PlaceholderRenderer::FreeSprite(int32_t n) {
  // Numbers that are not sprite numbers are ignored.
  if (IsSpriteNumber(n)) MarkSpriteFree(n);
}

void PlaceholderRenderer::BindSpriteTexture(int32_t n, int32_t m, bool, const uint32_t*) {
  // Only the two sprite numbers are kept; the flag and the pixel data are dropped.
  boundSprite = n;
  boundSecondSprite = m;
}

const uint8_t* PlaceholderRenderer::CacheSpriteAlpha(int32_t, int32_t* w, int32_t* h) {
  *w = 0;
  *h = 0;
  return nullptr;
}

uint32_t PlaceholderRenderer::ProbeKeyColor() { return kNoStoredKey; }

// Returns a new renderer that the caller owns.
HandheldRenderer* CreateHandheldRenderer() { return new PlaceholderRenderer; }
