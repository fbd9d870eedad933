#pragma once
// SoftRenderer: the handheld's renderer, in software on RGB565 images over
// the screen device. Unblended sprites, frames, glyphs and backgrounds are
// keyed blitter copies; blended ones go through the device's pixel writer;
// polygons, rotated and stretched frames through the fixed-point front end.
// The sprite pictures, backgrounds and fonts are held in the record, their
// pixels in upper memory.

#include <cstdint>
#include <memory>

#include "handheld/graphics/font_glyphs.h"
#include "handheld/graphics/screen_device.h"
#include "handheld/graphics/soft_image.h"
#include "handheld/handheld_renderer.h"

// A render target: the sprite that holds its picture (the handheld has no
// framebuffer objects; the two handles stay 0).
struct RenderTarget {
  uint32_t framebuffer = 0;
  uint32_t depthBuffer = 0;
  int32_t sprite = -1;  // -1: never created
};

class SoftRenderer : public HandheldRenderer {
 public:
  explicit SoftRenderer(ScreenDevice& device = TheScreenDevice());
  ~SoftRenderer() override;

  // --- Screen (soft_renderer.cpp) ---
  bool OpenScreen(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t framesPerSecond,
                  int32_t multisampleCount) override;
  bool CloseScreen() override { return true; }
  bool SwitchToFullscreen() override;
  bool SwitchToWindowed() override;
  bool HideScreenWindow() override { return true; }
  // The display has one mode.
  bool ChangeScreenMode(int32_t, int32_t, int32_t, int32_t) override { return true; }
  double ShowFrame() override;
  bool PumpMessages() override { return true; }
  bool DispatchOneMessage() override { return false; }
  void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void ClearColourBuffer() override { ClearScreenBuffer(); }
  void ClearScreenBuffer() override { ::ClearScreenBuffer(screen); }
  void SetBlendLevel(int32_t level) override;
  RegisterBlock* DisplayRegisters() override { return screen.display; }
  // 0 blending off; beyond +-1 the level is +-255; alpha the magnitude up to 1.
  void SetBlendMode(float b) override;
  void SetFrameRate(int32_t framesPerSecond);
  // The frame clock counts from now.
  void ResetFrameClock();

  // --- Sprites, frames, grabs and collisions (soft_sprites.cpp) ---
  bool LoadSprite(int32_t n, const char* path, int32_t key, bool normalMap) override;
  void FreeSprite(int32_t n) override;
  void BindSpriteTexture(int32_t n, int32_t m, bool mipmapped, const uint32_t* nameTable) override;
  void DrawSprite(int32_t n, float x, float y) override;
  void DrawSpriteStretched(int32_t n, float x, float y, float w, float h) override;
  void DrawAnimFrame(int32_t n, int32_t k, float x, float y) override;
  int32_t GrabScreenToSprite(int32_t n, int32_t x, int32_t y, int32_t w, int32_t h) override;
  uint32_t ReadPixel(int32_t x, int32_t y) override;
  uint16_t ReadBufferPixel(int32_t x, int32_t y) const;
  const uint8_t* CacheSpriteAlpha(int32_t n, int32_t* w, int32_t* h) override;
  bool CollisionMaskOf(int32_t n, AlphaMaskView* mask) override;

  // --- Image files (soft_image_files.cpp) ---
  uint32_t ProbeKeyColor() override;
  bool SaveSprite(int32_t n, const char* path) override;
  bool SaveScreen(const char* path) override;

  // --- Fonts (soft_fonts.cpp) ---
  bool LoadFont(int32_t n, const char* path) override;
  // The built-in font, whole, or none when upper memory cannot hold all its
  // glyphs (said as for a file too large for the room).
  void LoadDefaultFont(int32_t n) override;
  int32_t DrawText(int32_t n, const char* text, float x, float y, float z) override;
  void GetFontGlyphSize(int32_t n, int32_t* w, int32_t* h) const override;
  // The text's glyphs one advance apart, the first's top-left at (x, y).
  void DrawFontText(const FontGlyphs& font, const char* text, int32_t x, int32_t y);
  void DrawTextVertices(PrimitiveMode) override {}

  // --- Backgrounds (soft_backgrounds.cpp) ---
  bool LoadBackground(int32_t n, const char* path) override;
  void DrawBackground(int32_t n) override;
  void FreeBackground(int32_t n) override;
  void GrabScreenToBackground(int32_t n) override;
  void BlitBackgroundImage(int32_t n);

  // --- Dots, lines, rectangles (soft_primitives.cpp) ---
  void DrawDot(float x, float y, int32_t color) override;
  void DrawLine(float x1, float y1, float x2, float y2, int32_t color) override;
  void FillRect(float x, float y, float w, float h, int32_t color) override;

  // --- Polygons, rotated and stretched frames (soft_polygons.cpp) ---
  void DrawSpriteRotoZoom(int32_t n, float x, float y, float angle, float zoom) override;
  void DrawAnimFrameStretched(int32_t n, int32_t k, float x, float y, float w, float h) override;
  void DrawAnimFrameRotoZoom(int32_t n, int32_t k, float x, float y, float angle,
                             float zoom) override;
  void DrawPolygon() override;

  // --- Render targets (soft_render_target.cpp) ---
  void CreateRenderTarget(int32_t s, int32_t n, int32_t w, int32_t h) override;
  void SelectRenderTarget(int32_t s) override;
  void EndRenderTarget() override;
  // The desktop's framebuffer-object operations: the handheld has no
  // framebuffer objects, so they do nothing and make nothing.
  void LoadFramebufferEntryPoints() {}
  void DestroyFramebuffer(RenderTarget&) {}
  bool CreateFramebuffer(RenderTarget&, int32_t, int32_t) { return false; }
  bool AttachFramebufferTexture(RenderTarget&, uint32_t) { return false; }
  bool UnbindFramebuffer() { return false; }

  // --- 3D text and billboards: the 3D back end's ---
  void DrawBillboardSprite(int32_t, float, float, float, float) override {}
  void DrawText3D(int32_t, const char*, float, float, float, float) override {}

  // The screen device (back buffer, drawing area, depth buffer) the 3D back
  // end draws into.
  ScreenDevice& Screen() { return screen; }
  SoftImage& SpriteImage(int32_t n) { return spriteImages[n]; }
  SoftImage& Background(int32_t n) { return backgrounds[n]; }
  FontGlyphs& Font(int32_t n) { return fonts[n]; }

  ScreenDevice& screen;
  std::unique_ptr<SoftImage[]> spriteImages;
  SoftImage backgrounds[kBackgroundCount];
  std::unique_ptr<FontGlyphs[]> fonts;
  RenderTarget renderTargets[kRenderTargetCount];
  uint8_t screenOpen = 0;

  // Draws columns [x0, x1) and rows [y0, y1) of the image with that
  // rectangle's top-left at (x, y) of the drawing area: the blitter when
  // unblended, else the pixel writer.
  void DrawSoftImage(const SoftImage& image, int32_t x, int32_t y, int32_t x0, int32_t y0,
                     int32_t x1, int32_t y1);
  // The whole image into the rectangle between (x0, y0) and (x1, y1),
  // nearest pixels, never mirrored.
  void DrawSoftImageStretched(const SoftImage& image, int32_t x0, int32_t y0, int32_t x1,
                              int32_t y1);
};
