/*
 * Implements the renderer logic that needs no screen: the sprite size table allocated in the
 * constructor, frame pacing on the engine clock, polygon and text vertex building, and size
 * queries. Texture binding, message dispatch and the final draw are virtual calls that the back
 * end supplies, so this code prepares their inputs and pacing. nextFrameDue is set at construction
 * and moved on by WaitForNextFrame along the frameInterval grid.
 */
#include "desktop/renderer/zeza_ro_zaderozi.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "core/basic_number.h"
#include "core/frame_wait.h"
#include "desktop/image/image_saving.h"
#include "desktop/renderer/font_grid.h"
#include "desktop/renderer/polygon_vertex.h"

ZezaROZaderozi::ZezaROZaderozi(EngineClock& clock) : clock_(clock) {
  sprites = new SpriteRecord[kSpriteCount];
  // The timer is set up before the first clock read, so the first due time comes from the same
  // clock as every later wait.
  InitPerformanceTimer();
  nextFrameDue = NowMilliseconds();
}

ZezaROZaderozi::~ZezaROZaderozi() {
  delete[] sprites;
  sprites = nullptr;
  textVertices.Release();
}

bool ZezaROZaderozi::ChangeScreenMode(int32_t w, int32_t h, int32_t bpp, int32_t fullscreenOn) {
  // A zero keeps the current value; fullscreenOn then chooses which back-end switch applies the
  // mode.
  if (w != 0) width = w;
  if (h != 0) height = h;
  if (bpp != 0) bitsPerPixel = bpp;
  return fullscreenOn != 0 ? SwitchToFullscreen() : SwitchToWindowed();
}

void ZezaROZaderozi::SetScreenSize(int32_t w, int32_t h) {
  width = w;
  height = h;
  // Zero width and height select the whole screen, so the viewport follows the new size.
  SetViewport(0, 0, 0, 0);
}

void ZezaROZaderozi::DrawMovieFrame(const uint8_t*, int32_t, int32_t, int32_t, int32_t) {}

// The frame sizes are left alone, so a strip's frame size survives freeing and reloading the slot.
void ZezaROZaderozi::MarkSpriteFree(int32_t n) {
  SpriteRecord& s = sprites[n];
  s.textureWidth = -1;
  s.textureHeight = -1;
  s.imageWidth = 0;
  s.imageHeight = 0;
}

void ZezaROZaderozi::FreeAllSprites() {
  for (int32_t n = 0; n < kSpriteCount; ++n) FreeSprite(n);
  for (int32_t n = 0; n < kBackgroundCount; ++n) FreeBackground(n);
}

void ZezaROZaderozi::SetAnimFrameSize(int32_t n, int32_t frameWidth, int32_t frameHeight) {
  if (!IsSpriteNumber(n)) return;
  auto toField = [](int32_t v) {
    // Values saturate into the 16-bit fields; 40000 becomes 32767 and -40000 becomes -32768.
    return static_cast<int16_t>(std::clamp<int32_t>(v, INT16_MIN, INT16_MAX));
  };
  sprites[n].frameWidth = toField(frameWidth);
  sprites[n].frameHeight = toField(frameHeight);
}

uint8_t ZezaROZaderozi::PrimitiveAlpha(int32_t color) const {
  // The key colour is tested before the blend opacity, so it is fully transparent whatever the
  // alpha.
  if (color == spriteKeyColor) return 0;
  const int32_t a = ToInt32(currentAlpha * 255.0f);
  // currentAlpha above 1 saturates at 255, and below 0 at 0.
  return static_cast<uint8_t>(a < 0 ? 0 : (a > 255 ? 255 : a));
}

void ZezaROZaderozi::BeginPolygon(int32_t n) {
  // AddPolygonVertex derives texture coordinates from boundSprite, so the bind has to come before
  // any vertex is added.
  BindSpriteTexture(n, -1, false, nullptr);
  if (PolygonVertexList.capacity <= 8) PolygonVertexList.Ensure(8);
  // Only the count is reset; the list's storage is kept for the next polygon.
  PolygonVertexList.count = 0;
}

void ZezaROZaderozi::AddPolygonVertex(int32_t x, int32_t y, float tx, float ty, int32_t color) {
  // The low byte is red: 0x0000FF gives r 1, g 0, b 0.
  PolygonVertex v{static_cast<float>(x), static_cast<float>(y), 0.0f, 0.0f,
                  static_cast<float>(color & 0xFF) / 255.0f,
                  static_cast<float>((color >> 8) & 0xFF) / 255.0f,
                  static_cast<float>((color >> 16) & 0xFF) / 255.0f,
                  color == spriteKeyColor ? 0.0f : currentAlpha};
  // Untextured vertices keep s and t at 0. Texture row 0 is the image's bottom, so ty is flipped:
  // in an image 64 pixels high, ty 0 gives t = 64 / textureHeight.
  if (IsSpriteNumber(boundSprite)) {
    const SpriteRecord& sprite = sprites[boundSprite];
    v.s = tx / static_cast<float>(sprite.textureWidth);
    v.t = (static_cast<float>(sprite.imageHeight) - ty) / static_cast<float>(sprite.textureHeight);
  }
  PolygonVertexList.Push(v);
}

bool ZezaROZaderozi::SaveImage(const char* path, const uint8_t* pixels, int32_t w, int32_t h,
                               int32_t bufferWidth, int32_t bufferHeight) {
  return ::SaveImage(path, pixels, w, h, bufferWidth, bufferHeight, ProbeKeyColor());
}

int32_t ZezaROZaderozi::DrawText(int32_t n, const char* text, float x, float y, float z) {
  // Null or empty text, or a font number outside 0..31, draws nothing; the result is 0 on every
  // path.
  if (!text || text[0] == '\0' || n < 0 || n >= kFontCount) return 0;
  const int32_t s = FirstFontSprite + n;
  BindSpriteTexture(s, -1, false, nullptr);
  const SpriteRecord& font = sprites[s];
  const FontGrid grid = FontGrid::Of(font);
  // Both sizes are whole pixels by integer division; a font picture 100 pixels wide advances 6
  // pixels per glyph.
  const float glyphHeight = static_cast<float>(font.imageHeight / grid.rows);
  const float advance = static_cast<float>(font.imageWidth / 16);
  const float ds = grid.ds;
  const float dt = grid.dt;
  x = std::ceil(x);
  // The start is rounded up, and the advances are whole, so every glyph lands on whole pixels.
  y = std::ceil(y);
  const bool laidOut = grid.LayOut(text, std::strlen(text), textVertices,
                                   [&](TextVertex* v, float s0, float t0) {
                                     // y + glyphHeight is the glyph's lower screen edge and gets
                                     // t0, the glyph's lower texture edge, because screen y grows
                                     // downwards while t grows upwards.
                                     v[0] = {x, y + glyphHeight, z, s0, t0};
                                     v[1] = {x + advance, y + glyphHeight, z, s0 + ds, t0};
                                     v[2] = {x + advance, y, z, s0 + ds, t0 + dt};
                                     v[3] = {x, y, z, s0, t0 + dt};
                                     x += advance;
                                   });
  // LayOut fails only when the vertex array cannot hold four vertices per byte, and then nothing
  // is drawn.
  if (!laidOut) return 0;
  DrawTextVertices(PrimitiveMode::kQuads);
  return 0;
}

void ZezaROZaderozi::GetSpriteSize(int32_t n, int32_t* w, int32_t* h) const {
  // A number outside the table reports 0 x 0.
  const bool valid = n >= 0 && n < kSpriteCount;
  *w = valid ? sprites[n].imageWidth : 0;
  *h = valid ? sprites[n].imageHeight : 0;
}

void ZezaROZaderozi::GetFontGlyphSize(int32_t n, int32_t* w, int32_t* h) const {
  *w = 0;
  *h = 0;
  if (n < 0 || n >= kFontCount) return;
  // The height follows FontGrid's rule: a picture taller than wide has 16 glyph rows, otherwise 8.
  const SpriteRecord& font = sprites[FirstFontSprite + n];
  *w = font.imageWidth / 16;
  *h = font.imageWidth < font.imageHeight ? font.imageHeight / 16 : font.imageHeight / 8;
}

bool ZezaROZaderozi::InitPerformanceTimer() {
  // The flag is cleared first, so a zero frequency leaves NowMilliseconds on the millisecond
  // clock.
  hasCounter = 0;
  const uint64_t frequency = clock_.CounterFrequency();
  if (frequency == 0) return false;
  hasCounter = 1;
  counterFrequency = static_cast<double>(frequency);
  return true;
}

double ZezaROZaderozi::NowMilliseconds() const {
  // Counter ticks become milliseconds: 3,000,000 ticks at 1,000,000 per second give 3000.
  if (hasCounter != 0) return static_cast<double>(clock_.ReadCounter()) * 1000.0 / counterFrequency;
  return static_cast<double>(clock_.ReadMilliseconds());
}

double ZezaROZaderozi::FrameIntervalOf(int32_t framesPerSecond) {
  // 60 frames per second give 16.67 ms.
  return framesPerSecond > 0 ? 1000.0 / framesPerSecond : 2.0;
}

double ZezaROZaderozi::NextFrameDue(double due, double interval, double now) {
  const double next = due + interval;
  // The negated tests also return next unchanged for a NaN interval. Example: due 100, interval
  // 10, now 135: next is 110, which is before now, so skipped = 110 + ceil(25 / 10) * 10 = 140.
  if (!(interval > 0) || !(next < now)) return next;
  // The missed periods are counted in one step: adding one interval at a
  // time never ends once the interval is below the resolution of the times.
  const double skipped = next + std::ceil((now - next) / interval) * interval;
  // Rounding could still leave the sum just before now, so it is clamped to now.
  return skipped < now ? now : skipped;
}

bool ZezaROZaderozi::WaitForMessage(int32_t timeoutMs) {
  if (DispatchOneMessage()) return true;
  // This sleep is not woken by a message, so the result is false even if one arrives during it.
  if (timeoutMs > 0) clock_.Sleep(static_cast<uint32_t>(timeoutMs));
  return false;
}

// Asleep in the message wait, every message is handled as it comes; the
// last stretch before the due time only reads the clock, which costs no
// system call, so the frame is released within the clock's resolution.
double ZezaROZaderozi::WaitForNextFrame() {
  // Timing starts before any message is dispatched, so time spent handling messages counts as
  // waited.
  const double start = NowMilliseconds();
  double now = start;
  for (;;) {
    // While messages are pending, they are handled one after another before the clock is read.
    if (DispatchOneMessage()) continue;
    now = NowMilliseconds();
    // A sleep of 0 ends the sleeping phase; the rest of the wait is spent spinning.
    const int32_t sleep = FrameWaitSleepMs(nextFrameDue - now);
    if (sleep == 0) break;
    WaitForMessage(sleep);
  }
  // The loop exits only strictly after the due time, so the frame never goes out early.
  while (!(now > nextFrameDue)) {
    clock_.Spin(nextFrameDue - now);
    now = NowMilliseconds();
  }
  // The due time moves on from the old due time, not from now, which keeps frames on a steady
  // grid.
  nextFrameDue = NextFrameDue(nextFrameDue, frameInterval, now);
  return now - start + 1.0;
}
