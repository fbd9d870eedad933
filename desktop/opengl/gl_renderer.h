#pragma once
// GlRenderer: the desktop renderer on OpenGL 1.1 with extensions, drawing
// into the platform's screen window.

#include <cstdint>

#include "desktop/image/drawn_area.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"

class DesktopPlatform;
struct RgbaImage;
struct TexturedQuad;

// The largest texture side used: the sprite table holds sizes in 16 bits.
inline constexpr int32_t kLargestTextureSide = 16384;

// Size of a cached collision mask: the texture's size when it was read.
struct AlphaMaskSize {
  int16_t width = 0;
  int16_t height = 0;
};

// GL texture names of one sprite slot; 0 = none.
struct GlSpriteTextures {
  uint32_t texture = 0;
  uint32_t mipTexture = 0;
  // The cells of the picture LoadSprite put into drawnTexture, with the
  // slot's sizes then; blits of that texture at those sizes draw only them.
  DrawnArea drawn;
  uint32_t drawnTexture = 0;
  SpriteRecord drawnSizes;
};

struct RenderTarget {
  uint32_t framebuffer;
  uint32_t depthBuffer;
  int32_t width;   // both 0: no framebuffer object
  int32_t height;
  int32_t sprite;
};

// A picture as a grid of square tiles; tile (c, r) is entry c * 8 + r.
struct BackgroundTiles {
  uint32_t tileTexture[64];
  int32_t tileTextureWidth[64];
  int32_t tileTextureHeight[64];
  int32_t tileUsedWidth[64];
  int32_t tileUsedHeight[64];
  int32_t columns;  // 0 = empty
  int32_t rows;
};

class GlRenderer : public ZezaROZaderozi {
 public:
  // The platform plays the part of the program instance: it gives the
  // window, the context, the clock and the entry points.
  explicit GlRenderer(DesktopPlatform& platform);
  ~GlRenderer() override;

  bool OpenScreen(int32_t width, int32_t height, int32_t bitsPerPixel, int32_t framesPerSecond,
                  int32_t multisampleCount) override;
  bool CloseScreen() override;
  bool SwitchToFullscreen() override;
  bool SwitchToWindowed() override;
  bool HideScreenWindow() override;

  double ShowFrame() override;
  bool PumpMessages() override;
  bool DispatchOneMessage() override;
  void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void ClearColourBuffer() override;

  void EndRenderTarget() override;
  void DestroyFramebuffer(RenderTarget& target);

  bool LoadSprite(int32_t n, const char* path, int32_t key, bool normalMap) override;
  void FreeSprite(int32_t n) override;
  void BindSpriteTexture(int32_t n, int32_t m, bool mipmapped, const uint32_t* nameTable) override;
  // Code that selects texture unit 1 or switches its texturing itself, not
  // through BindSpriteTexture, calls this afterwards.
  void ForgetTextureUnits();
  // The bound texture's filters from smoothing: linear when set, else nearest.
  void ApplyTextureFilter();
  // Builds the texture of the rectangle (x, y, w, h) of image (w or h 0: up
  // to the image's right or bottom edge) into *first, replacing the texture
  // named there, in the sprite layout (power-of-two size, bottom image row
  // in texture row 0), colour-bled unless nearest, as a normal map when
  // asked; with second, also the mipmapped copy into *second. False for an
  // empty rectangle, with no texture made.
  bool UploadSpriteTexture(const RgbaImage& image, int32_t x, int32_t y, int32_t w, int32_t h,
                           uint32_t* first, uint32_t* second, bool normalMap, bool nearest);
  // GL_MAX_TEXTURE_SIZE, at most kLargestTextureSide.
  static int32_t MaxTextureSide();

  bool LoadFont(int32_t n, const char* path) override;
  void LoadDefaultFont(int32_t n) override;
  // Every write into a sprite's texture other than a load (a grab into it,
  // drawing into it as a render target) calls this: the texture's picture
  // is no longer the one its drawn area was found in.
  void ForgetSpriteContents(int32_t n);

  void DrawSprite(int32_t n, float x, float y) override;
  void DrawSpriteStretched(int32_t n, float x, float y, float w, float h) override;
  void DrawSpriteRotoZoom(int32_t n, float x, float y, float angle, float zoom) override;
  void DrawAnimFrame(int32_t n, int32_t k, float x, float y) override;
  void DrawAnimFrameStretched(int32_t n, int32_t k, float x, float y, float w, float h) override;
  void DrawAnimFrameRotoZoom(int32_t n, int32_t k, float x, float y, float angle,
                             float zoom) override;
  const uint8_t* CacheSpriteAlpha(int32_t n, int32_t* maskWidth, int32_t* maskHeight) override;
  // One GL_QUADS quad with the bound texture, corners in order.
  void DrawTexturedQuad(const TexturedQuad& quad);
  void DrawTextVertices(PrimitiveMode mode) override;
  void SetBlendMode(float b) override;

  void DrawBackground(int32_t n) override;
  void FreeBackground(int32_t n) override;
  void GrabScreenToBackground(int32_t n) override;

  // The GL_RENDERER names of drivers that draw in software.
  static bool IsSoftwareRenderer(const char* name);

  DesktopPlatform* instance;
  // The window whose context draws; the platform owns the context itself,
  // so it outlives mode switches and every texture with it.
  PlatformWindow* glContext = nullptr;
  uint8_t glReady = 0;
  GlSpriteTextures* spriteTextures = nullptr;  // kSpriteCount
  uint8_t* alphaCache[kSpriteCount] = {};      // collision masks, read on demand
  AlphaMaskSize alphaCacheSize[kSpriteCount] = {};
  RenderTarget renderTargets[kRenderTargetCount] = {};
  BackgroundTiles backgrounds[kBackgroundCount] = {};

 private:
  void WarnIfSoftware();
  // Unit 1 has texturing off and unit 0 is the active unit, as the last
  // BindSpriteTexture left them.
  bool secondUnitKnownOff_ = false;
  uint32_t blitSampler_ = 0;
  bool blitSamplerBound_ = false;
  bool textureReplace_ = false;
  // The common start of every sprite and frame draw.
  void BeginSpriteDraw(int32_t n);
  // The same for a draw that maps texels one to one onto pixels.
  void BeginSpriteBlit(int32_t n);
  // BindSpriteTexture's GL work, leaving the blit state alone.
  void BindTextureUnits(int32_t n, int32_t m, bool mipmapped, const uint32_t* nameTable);
  // Blits sample the nearest texel and take the texel as it is: at texel
  // centres that gives the very pixels linear filtering and modulating by
  // white give, for less work per pixel in a software rasterizer. Every
  // other textured draw starts from BindSpriteTexture, which leaves the
  // blit state, as does a blend mode with an opacity below 1.
  void EnterBlitState();
  void LeaveBlitState();
  void DeleteBlitSampler();
  void DrawFacingQuad(const TexturedQuad& quad, bool mirrored);
  // A one-to-one blit of the part region of sprite n's image with that
  // part's top-left pixel at (x, y): only the drawn cells when known.
  void BlitImageRegion(int32_t n, const ImageRect& region, float x, float y);
};

// The renderer factory the desktop program starts the engine with.
ZezaROZaderozi* CreateGlRenderer(DesktopPlatform& platform);
