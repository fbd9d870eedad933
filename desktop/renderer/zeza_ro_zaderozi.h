#pragma once
// ZezaROZaderozi: the renderer. One interface, two implementations: the
// desktop draws with OpenGL (desktop/opengl/), the handheld in software.
// This class holds what both share (frame pacing, screen size, viewport,
// key colours, sprite sizes, the current target and texture bindings, the
// text vertex list) and the logic that works on those alone; everything
// that touches the screen is a virtual operation.

#include <cstdint>

#include "core/engine_clock.h"
#include "core/grow_array.h"

class PlatformWindow;
struct AlphaMaskView;

inline constexpr int32_t kSpriteCount = 65536;
inline constexpr int32_t ScratchSprite = 65503;
inline constexpr int32_t FirstFontSprite = 65504;
inline constexpr int32_t kFontCount = 32;
inline constexpr int32_t kRenderTargetCount = 32;
inline constexpr int32_t kBackgroundCount = 8;
inline constexpr int32_t kDefaultSpriteKeyColor = 0x8000FF;

// The slots a command may address; the commands ignore any other number.
constexpr bool IsSpriteNumber(int32_t n) { return n >= 0 && n < kSpriteCount; }

// Sizes of one sprite slot. A free slot has texture sizes -1, image sizes 0.
struct SpriteRecord {
  int16_t textureWidth = -1;
  int16_t textureHeight = -1;
  int16_t imageWidth = 0;
  int16_t imageHeight = 0;
  int16_t frameWidth = 0;   // animation strip frame; 0 = no strip
  int16_t frameHeight = 0;
};

// One corner of a character or billboard quad.
struct TextVertex {
  float x, y, z, u, v;
};

enum class PrimitiveMode { kQuads };

class ZezaROZaderozi {
 public:
  explicit ZezaROZaderozi(EngineClock& clock);
  virtual ~ZezaROZaderozi();
  ZezaROZaderozi(const ZezaROZaderozi&) = delete;
  ZezaROZaderozi& operator=(const ZezaROZaderozi&) = delete;

  // --- Screen window (open, close, modes) ---
  // Opens the screen; 0 for width, height or bitsPerPixel takes the
  // window's or the desktop's. False when no window could be had.
  virtual bool OpenScreen(int32_t width, int32_t height, int32_t bitsPerPixel,
                          int32_t framesPerSecond, int32_t multisampleCount) = 0;
  virtual bool CloseScreen() = 0;
  virtual bool SwitchToFullscreen() = 0;
  virtual bool SwitchToWindowed() = 0;
  virtual bool HideScreenWindow() = 0;
  // 0 keeps the current width, height or depth. The handheld's screen has
  // one mode: its renderer changes nothing.
  virtual bool ChangeScreenMode(int32_t width, int32_t height, int32_t bitsPerPixel,
                                int32_t fullscreenOn);
  void SetScreenSize(int32_t width, int32_t height);

  // --- Frames and viewport ---
  // Presents, clears and waits until the next frame is due; returns the
  // milliseconds waited plus 1.
  virtual double ShowFrame() = 0;
  // Dispatches every pending window message; 1.
  virtual bool PumpMessages() = 0;
  // Dispatches one pending window message; false when none was pending.
  virtual bool DispatchOneMessage() = 0;
  // Waits up to timeoutMs for a window message and dispatches it; false
  // when none came. Without a message wait of its own a renderer sleeps.
  virtual bool WaitForMessage(int32_t timeoutMs);
  // Viewport from the top-left of the screen with the 2D drawing state;
  // width or height <= 0 selects the whole screen (x and y kept).
  virtual void SetViewport(int32_t x, int32_t y, int32_t w, int32_t h) = 0;
  virtual void ClearColourBuffer() = 0;

  // --- Render targets ---
  // Makes screen s (0..31) draw into sprite n of w x h pixels.
  virtual void CreateRenderTarget(int32_t s, int32_t n, int32_t w, int32_t h) = 0;
  // Directs drawing into screen s; a screen outside 0..31, or one never
  // created, changes nothing.
  virtual void SelectRenderTarget(int32_t s) = 0;
  virtual void EndRenderTarget() = 0;

  // --- Sprites and textures ---
  // Reads an image file (BMP, then PNG) with the colour key into slot n.
  // Slots from FirstFontSprite up are font slots: nearest filtering, no
  // colour bleeding, no second texture, no normal map. False, with the slot
  // free and its frame size kept, when the file cannot be read.
  virtual bool LoadSprite(int32_t n, const char* path, int32_t key, bool normalMap) = 0;
  // Empties slot n (textures, sizes, collision mask); the frame size stays.
  virtual void FreeSprite(int32_t n) = 0;
  // Every sprite slot and every background.
  void FreeAllSprites();
  // Frame size of an animation strip; 0 = no frames. Sizes beyond the
  // slot's 16 bits are held at its limits (wider than any image).
  void SetAnimFrameSize(int32_t n, int32_t frameWidth, int32_t frameHeight);
  // Linear texture filtering for 2D drawing until the next SetViewport.
  void SetSmoothing(bool on) { smoothing = on ? 1 : 0; }
  // The transparent colour of later sprite and font loads.
  void SetTransparentColor(int32_t c) {
    spriteKeyColor = c;
    fontKeyColor = c;
  }
  // Sprite n on texture unit 0 (m on unit 1 for 3D), -1 = none; nameTable
  // replaces the sprites' own textures when given.
  virtual void BindSpriteTexture(int32_t n, int32_t m, bool mipmapped,
                                 const uint32_t* nameTable) = 0;

  // --- Fonts and text ---
  virtual bool LoadFont(int32_t n, const char* path) = 0;
  virtual void LoadDefaultFont(int32_t n) = 0;
  // Text in font n with its top-left at (x, y), one glyph width per byte.
  // This form draws the fonts held in sprite slots FirstFontSprite up.
  virtual int32_t DrawText(int32_t n, const char* text, float x, float y, float z);

  // --- 2D drawing (sprites, primitives and collisions join here) ---
  // Sprite n with its top-left corner at (x, y), rounded up.
  virtual void DrawSprite(int32_t n, float x, float y) = 0;
  // Sprite n into the rectangle x, y, w, h (rounded up); a negative width
  // or height mirrors it.
  virtual void DrawSpriteStretched(int32_t n, float x, float y, float w, float h) = 0;
  // Sprite n turned by angle degrees (counter-clockwise on the screen) and
  // scaled by zoom about its centre, its top-left at (x, y) unturned.
  virtual void DrawSpriteRotoZoom(int32_t n, float x, float y, float angle, float zoom) = 0;
  // Frame k of strip n; frames outside the strip, and sprites without a
  // frame size, draw nothing.
  virtual void DrawAnimFrame(int32_t n, int32_t k, float x, float y) = 0;
  virtual void DrawAnimFrameStretched(int32_t n, int32_t k, float x, float y, float w,
                                      float h) = 0;
  virtual void DrawAnimFrameRotoZoom(int32_t n, int32_t k, float x, float y, float angle,
                                     float zoom) = 0;
  virtual void DrawTextVertices(PrimitiveMode mode) = 0;

  // Pixel collisions: a texel is solid when its alpha is not 0. Sprite
  // numbers outside the table collide with nothing.
  // Sprite n's alpha mask (texture rows, bottom image row first), read once
  // and kept until the slot is emptied or its texture changes size; its
  // size in *maskWidth, *maskHeight. Null when the slot has no texture.
  virtual const uint8_t* CacheSpriteAlpha(int32_t n, int32_t* maskWidth, int32_t* maskHeight) = 0;
  // What the collision tests read of sprite n (a valid number): by default
  // its alpha mask with the record's image size. False: nothing is solid.
  virtual bool CollisionMaskOf(int32_t n, AlphaMaskView* mask);
  // A point of [left, right) x [top, bottom) solid in both sprites, drawn
  // with their top-left corners at (x1, y1) and (x2, y2)?
  bool TestPixelOverlap(int32_t sprite1, int32_t x1, int32_t y1, int32_t sprite2, int32_t x2,
                        int32_t y2, int32_t left, int32_t top, int32_t right, int32_t bottom);
  // Do the two sprites share a solid pixel? Touching is no hit.
  bool SpritesCollide(int32_t sprite1, int32_t x1, int32_t y1, int32_t sprite2, int32_t x2,
                      int32_t y2);
  // The same for frame1 of strip sprite1 and frame2 of strip sprite2, each
  // frame's top-left at its position; a sprite without a frame size is one
  // frame, its whole image.
  bool AnimFramesCollide(int32_t sprite1, int32_t frame1, int32_t x1, int32_t y1, int32_t sprite2,
                         int32_t frame2, int32_t x2, int32_t y2);
  // b 0: blending off; b > 0 additive at min(b, 1); b < 0 (and NaN)
  // alpha blending at min(-b, 1).
  virtual void SetBlendMode(float b) = 0;

  // --- Primitives, polygons and pixel reading ---
  // Dots, lines and rectangles are shifted 0.375 pixel onto the pixels'
  // insides; the key colour is drawn with alpha 0.
  virtual void DrawDot(float x, float y, int32_t color) = 0;
  // The line including both end points.
  virtual void DrawLine(float x1, float y1, float x2, float y2, int32_t color) = 0;
  // A negative size reaches back from x or y, that pixel included.
  virtual void FillRect(float x, float y, float w, float h, int32_t color) = 0;
  // The pixel at (x, y) of the surface being drawn, 0x00BBGGRR.
  virtual uint32_t ReadPixel(int32_t x, int32_t y) = 0;
  // Starts a polygon textured with sprite n (negative: untextured).
  void BeginPolygon(int32_t n);
  // (tx, ty): a position in the bound sprite's image, ty from its top.
  void AddPolygonVertex(int32_t x, int32_t y, float tx, float ty, int32_t color);
  // The vertex list as one triangle fan; the list is kept.
  virtual void DrawPolygon() = 0;

  // --- Backgrounds ---
  // Reads an image file into background n; false leaves it as it was.
  virtual bool LoadBackground(int32_t n, const char* path) = 0;
  virtual void DrawBackground(int32_t n) = 0;
  virtual void FreeBackground(int32_t n) = 0;
  // Copies the whole screen into background n.
  virtual void GrabScreenToBackground(int32_t n) = 0;

  // --- Grabbing and saving images ---
  // Copies the screen rectangle with its top-left corner at (x, y) into
  // sprite n; 1.
  virtual int32_t GrabScreenToSprite(int32_t n, int32_t x, int32_t y, int32_t w, int32_t h) = 0;
  // The key colour as the surface stores it (see desktop/image/image_saving.h),
  // kNoStoredKey when no colour is transparent.
  virtual uint32_t ProbeKeyColor() = 0;
  // Saves a read-back picture (blue, green, red; rows bottom-up) as PNG or
  // BMP by the name, the probed key colour transparent.
  bool SaveImage(const char* path, const uint8_t* pixels, int32_t width, int32_t height,
                 int32_t bufferWidth, int32_t bufferHeight);
  virtual bool SaveSprite(int32_t n, const char* path) = 0;
  virtual bool SaveScreen(const char* path) = 0;

  // --- Text and billboards in 3D space (camera from the modelview matrix) ---
  // Sprite n as a camera-facing quad whose bottom edge is centred on (x, y, z).
  virtual void DrawBillboardSprite(int32_t n, float x, float y, float z, float scale) = 0;
  // size not 0: glyph quads facing the camera, size x glyph width units
  // each, centred on the point; size 0: screen text above its projection.
  virtual void DrawText3D(int32_t n, const char* text, float x, float y, float z, float size) = 0;

  // --- Movies ---
  // Shows one movie picture (RGBA rows from the top, width x height) with
  // its top-left at (left, top) of the window's client area, black around
  // it: draws it over the whole window and presents it. The 2D state is
  // set again afterwards. A renderer without a movie surface shows nothing.
  virtual void DrawMovieFrame(const uint8_t* rgba, int32_t width, int32_t height, int32_t left,
                              int32_t top);

  // --- Shared queries and frame pacing ---
  void GetSpriteSize(int32_t n, int32_t* w, int32_t* h) const;
  // This form reads the fonts held in sprite slots FirstFontSprite up.
  virtual void GetFontGlyphSize(int32_t n, int32_t* w, int32_t* h) const;
  bool InitPerformanceTimer();
  double NowMilliseconds() const;
  EngineClock& Clock() const { return clock_; }
  // Milliseconds per frame for a frame rate: 1000/fps, 2 when fps <= 0.
  static double FrameIntervalOf(int32_t framesPerSecond);
  // The first due time after now on the grid due + k * interval (k >= 1):
  // missed periods are skipped whole, in one step.
  static double NextFrameDue(double due, double interval, double now);

  GrowArray<TextVertex> textVertices{128, 512};
  int32_t boundSprite = -1;
  int32_t boundSecondSprite = -1;
  uint8_t boundMipmapped = 0;
  SpriteRecord* sprites = nullptr;  // kSpriteCount slots
  float currentAlpha = 0.0f;
  int32_t currentTarget = -1;
  uint8_t smoothing = 1;
  int32_t width = 0;
  int32_t height = 0;
  int32_t bitsPerPixel = 0;
  uint8_t fullscreen = 0;
  int32_t multisampleCount = 0;
  int32_t viewportX = 0;
  int32_t viewportY = 0;
  int32_t viewportWidth = 0;
  int32_t viewportHeight = 0;
  int32_t spriteKeyColor = kDefaultSpriteKeyColor;
  int32_t fontKeyColor = 0;
  double nextFrameDue = 0.0;
  double frameInterval = 0.0;
  double counterFrequency = 0.0;
  int32_t hasCounter = 0;

 protected:
  // Waits for the frame's due time, dispatching messages meanwhile, and
  // moves the due time on. Returns the milliseconds waited plus 1.
  double WaitForNextFrame();
  // Marks sprite n free in the size table.
  void MarkSpriteFree(int32_t n);
  // Alpha of a dot, line or rectangle: 0 for the key colour, else the
  // blend mode's opacity as a byte.
  uint8_t PrimitiveAlpha(int32_t color) const;

 private:
  EngineClock& clock_;
};
