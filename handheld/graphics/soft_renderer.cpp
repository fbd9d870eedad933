#include "handheld/graphics/soft_renderer.h"

#include <cmath>
#include <cstring>

#include "handheld/device/handheld_device.h"
#include "handheld/graphics/fixed_gl/gl_context.h"
#include "handheld/graphics/fixed_gl/matrix_operations.h"
#include "handheld/graphics/pixel_writers.h"

namespace {

constexpr int32_t kCullFront = 0x404;
// A translation by (-0.5, -0.5), column-major.
constexpr float kHalfPixelShift[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, -0.5f, -0.5f, 0, 1};

}  // namespace

SoftRenderer::SoftRenderer(ScreenDevice& device)
    : screen(device),
      spriteImages(new SoftImage[kSpriteCount]),
      fonts(new FontGlyphs[kFontCount]) {
  swr::StartupFrontEnd();
  currentTarget = -1;
  currentAlpha = 0.0f;
  smoothing = 0;
}

SoftRenderer::~SoftRenderer() {
  EndRenderTarget();
  FreeAllSprites();
  for (int32_t n = kFontCount - 1; n >= 0; --n) FreeFontGlyphs(fonts[n]);
}

bool SoftRenderer::OpenScreen(int32_t w, int32_t h, int32_t, int32_t framesPerSecond,
                              int32_t multisamples) {
  frameInterval = FrameIntervalOf(framesPerSecond);
  width = w;
  height = h;
  fullscreen = 0;
  multisampleCount = multisamples;
  if (!OpenScreenDevice(screen, w, h, 0)) return false;
  nextFrameDue = ReadFrameClock();
  SetViewport(0, 0, 0, 0);
  screenOpen = 1;
  return true;
}

bool SoftRenderer::SwitchToFullscreen() {
  fullscreen = 1;
  return true;
}

bool SoftRenderer::SwitchToWindowed() {
  fullscreen = 0;
  return true;
}

void SoftRenderer::ResetFrameClock() {
  const timeval now = DeviceTimeOfDay();
  clockOrigin.seconds = static_cast<int64_t>(now.tv_sec);
  clockOrigin.microseconds = static_cast<int32_t>(now.tv_usec);
}

void SoftRenderer::SetFrameRate(int32_t framesPerSecond) {
  frameInterval = FrameIntervalOf(framesPerSecond);
}

double SoftRenderer::ShowFrame() {
  EndRenderTarget();
  FlipScreenBuffers(screen);
  if (backgrounds[0].height != 0) {
    BlitBackgroundImage(0);
  } else {
    ::ClearScreenBuffer(screen);
  }
  if (screen.depthBuffer) {
    std::memset(screen.depthBuffer, 0xFF,
                static_cast<size_t>(screen.width) * static_cast<size_t>(screen.height) * 2);
  }
  const double start = ReadFrameClock();
  double now = ReadFrameClock();
  while (!(now > nextFrameDue)) {
    ActiveDevice().WaitPass(nextFrameDue - now);
    now = ReadFrameClock();
  }
  nextFrameDue = NextFrameDue(nextFrameDue, frameInterval, now);
  return now - start + 1.0;
}

void SoftRenderer::SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) {
  if (w <= 0 || h <= 0) {
    w = screen.width;
    h = screen.height;
  }
  viewportX = x;
  viewportY = y;
  viewportWidth = w;
  viewportHeight = h;
  ScreenDevice& d = screen;
  if (w <= 0 || h <= 0) {
    d.viewX = d.viewY = 0;
    d.viewWidth = d.width;
    d.viewHeight = d.height;
    return;
  }
  d.viewX = x > 0 ? x : 0;
  d.viewY = y > 0 ? y : 0;
  // Sums in 64 bits: a far-off area must not wrap back onto the screen.
  d.viewWidth = int64_t{d.viewX} + w > d.width ? d.width - d.viewX : w;
  d.viewHeight = int64_t{d.viewY} + h > d.height ? d.height - d.viewY : h;
  swr::SetCullFace(kCullFront);
  // The rasterizer covers and samples a pixel at its top-left corner; 2D
  // drawing moves half a pixel up and left, so that each pixel is covered
  // and textured at its centre, as the desktop's: a quad on whole pixels
  // then maps every texel exactly, however it is scaled.
  swr::LoadIdentity();
  swr::MultMatrix(kHalfPixelShift);
  swr::EnableDepthTest(0);
  swr::Viewport(x, y, w, h);
  swr::Ortho(0, w, h, 0, -1.0f, 1.0f);
}

void SoftRenderer::SetBlendLevel(int32_t level) {
  ::SetBlendLevel(screen, static_cast<int16_t>(level < -255 ? -255 : (level > 255 ? 255 : level)));
}

void SoftRenderer::SetBlendMode(float v) {
  if (v == 0.0f) {
    ::SetBlendLevel(screen, 0);
    currentAlpha = 1.0f;
    return;
  }
  // Beyond +-1 the level is held at +-255 (a 16-bit cut would wrap it).
  const float magnitude = std::fabs(v);
  const float product = v * 255.0f;
  int32_t n = magnitude > 1.0f || std::isnan(v) ? (v > 0 ? 255 : -255)
                                                 : static_cast<int32_t>(product);
  if (v > 0 && n < 1) n = 1;
  if (!(v > 0) && n > -1) n = -1;
  ::SetBlendLevel(screen, static_cast<int16_t>(n));
  currentAlpha = magnitude <= 1.0f ? magnitude : 1.0f;
}

HandheldRenderer* CreateHandheldRenderer() { return new SoftRenderer; }
