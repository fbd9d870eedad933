#pragma once
// GlRenderer: the desktop renderer on OpenGL 1.1 with extensions, drawing
// into the platform's screen window.

#include <cstdint>

#include "desktop/image/drawn_area.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"

class DesktopPlatform;
struct RgbaImage;
struct TexturedQuad;
struct FrameQuads;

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
  // The mipmapped copy of a loaded sprite is made from texture the first
  // time it is bound mipmapped, or just before texture is first written
  // other than by a load; until then it is 0 and mipPending is set. Most
  // sprites are only ever drawn in 2D, which never reads it.
  uint32_t mipTexture = 0;
  bool mipPending = false;
  // The cells of the picture LoadSprite put into drawnTexture, with the
  // slot's sizes then; blits of that texture at those sizes draw only them.
  DrawnArea drawn;
  uint32_t drawnTexture = 0;
  SpriteRecord drawnSizes;
  // Every pixel of that picture has alpha 255.
  bool opaque = false;
};

struct RenderTarget {
  uint32_t framebuffer = 0;
  uint32_t depthBuffer = 0;
  int32_t width = 0;  // both 0: no framebuffer object
  int32_t height = 0;
  int32_t sprite = -1;  // -1: never created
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
  bool WaitForMessage(int32_t timeoutMs) override;
  void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) override;
  void ClearColourBuffer() override;

  void CreateRenderTarget(int32_t s, int32_t n, int32_t w, int32_t h) override;
  void SelectRenderTarget(int32_t s) override;
  void EndRenderTarget() override;
  // Framebuffer objects of one target. CreateFramebuffer makes a w x h
  // framebuffer with colourTexture as its colour attachment and a 24-bit
  // depth renderbuffer, and keeps it only when that framebuffer is complete.
  bool CreateFramebuffer(RenderTarget& target, int32_t w, int32_t h, uint32_t colourTexture);
  bool AttachFramebufferTexture(RenderTarget& target, uint32_t texture);
  bool UnbindFramebuffer(RenderTarget& target);
  void DestroyFramebuffer(RenderTarget& target);
  // The target draws into a framebuffer object (else through the scratch
  // sprite on the back buffer).
  static bool HasFramebufferObject(const RenderTarget& target);
  // A target is selected and drawing goes into its framebuffer object.
  bool DrawingIntoFramebuffer() const;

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
  // is no longer the one its drawn area and its collision mask were found in.
  void ForgetSpriteContents(int32_t n);
  // Makes sprite n's pending mipmapped texture from its first texture,
  // leaving the texture binding as it was.
  void MakePendingMipTexture(int32_t n);
  // A slot with a texture to draw; a free slot draws nothing (texture 0
  // would draw as a box of the current colour).
  bool HasSpriteTexture(int32_t n) const {
    return IsSpriteNumber(n) && spriteTextures[n].texture != 0;
  }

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

  void DrawDot(float x, float y, int32_t color) override;
  void DrawLine(float x1, float y1, float x2, float y2, int32_t color) override;
  void FillRect(float x, float y, float w, float h, int32_t color) override;
  uint32_t ReadPixel(int32_t x, int32_t y) override;
  void DrawPolygon() override;

  bool LoadBackground(int32_t n, const char* path) override;
  void DrawBackground(int32_t n) override;
  void FreeBackground(int32_t n) override;
  void GrabScreenToBackground(int32_t n) override;

  int32_t GrabScreenToSprite(int32_t n, int32_t x, int32_t y, int32_t w, int32_t h) override;
  uint32_t ProbeKeyColor() override;
  bool SaveSprite(int32_t n, const char* path) override;
  bool SaveScreen(const char* path) override;
  void FreeGrabBuffer();

  void DrawBillboardSprite(int32_t n, float x, float y, float z, float scale) override;
  void DrawText3D(int32_t n, const char* text, float x, float y, float z, float size) override;

  void DrawMovieFrame(const uint8_t* rgba, int32_t width, int32_t height, int32_t left,
                      int32_t top) override;
  void FreeMovieTexture();

  // The GL_RENDERER names of drivers that draw in software.
  static bool IsSoftwareRenderer(const char* name);

  DesktopPlatform* instance;
  // The screen window; null while the screen is closed.
  PlatformWindow* window = nullptr;
  // The window whose context draws; the platform owns the context itself,
  // so it outlives mode switches and every texture with it.
  PlatformWindow* glContext = nullptr;
  uint8_t glReady = 0;
  GlSpriteTextures* spriteTextures = nullptr;  // kSpriteCount
  uint8_t* alphaCache[kSpriteCount] = {};      // collision masks, read on demand
  AlphaMaskSize alphaCacheSize[kSpriteCount] = {};
  RenderTarget renderTargets[kRenderTargetCount] = {};
  BackgroundTiles backgrounds[kBackgroundCount] = {};
  // The texture movie pictures pass through, power-of-two sized, kept
  // between pictures; 0 = none yet.
  uint32_t movieTexture = 0;
  int32_t movieTextureWidth = 0;
  int32_t movieTextureHeight = 0;
  // Grabs on a surface without alpha read through here; grown, never shrunk.
  uint8_t* grabBuffer = nullptr;
  size_t grabBufferBytes = 0;
  // GL_ALPHA_BITS of the frame buffer, asked until it is not 0.
  int32_t frameBufferAlphaBits = 0;

 private:
  bool UploadMoviePicture(const uint8_t* rgba, int32_t width, int32_t height);
  // The frame around every dot, line and rectangle: untextured, alpha test
  // off, the projection shifted 0.375 pixel.
  void BeginPrimitive(int32_t color);
  void EndPrimitive();
  // Steps of leaving the current target that selecting another shares:
  // its framebuffer unbound, or its area read into its sprite and the
  // screen put back.
  void FinishRenderTarget();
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
  // A frame's quads in one glBegin .. glEnd, the front face as for DrawFacingQuad.
  void DrawFrameQuads(const FrameQuads& quads, bool mirrored);
  // A one-to-one blit of the part region of sprite n's image with that
  // part's top-left pixel at (x, y): only the drawn cells when known.
  void BlitImageRegion(int32_t n, const ImageRect& region, float x, float y);
};

// The renderer factory the desktop program starts the engine with.
ZezaROZaderozi* CreateGlRenderer(DesktopPlatform& platform);
// The desktop program's screen window: its renderer's, null without one.
PlatformWindow* ScreenWindowOf(const ZezaROZaderozi* renderer);
