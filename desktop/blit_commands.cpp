/*
 * Sprite and strip-frame commands turn the language's double arguments into a sprite slot, integer
 * frame numbers and float coordinates, and pass them to the renderer. Each command goes through
 * RendererFor first, so a missing renderer or a number that IsSpriteNumber rejects draws nothing.
 * The blend mode set here stays in force for later draws until SHOWFRAME resets it to 0.
 */
#include "desktop/blit_commands.h"

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "desktop/renderer/zeza_ro_zaderozi.h"

namespace {

// The renderer when there is one and n names a sprite slot, else null.
ZezaROZaderozi* RendererFor(double n, int32_t* sprite) {
  *sprite = ToInt32(n);
  // *sprite is written even when null is returned; callers use it only when a renderer comes back.
  ZezaROZaderozi* renderer = engineSettings.renderer;
  return renderer && IsSpriteNumber(*sprite) ? renderer : nullptr;
}

}  // namespace

void BLITSPRITE(double n, double x, double y) {
  int32_t s = 0;
  if (ZezaROZaderozi* r = RendererFor(n, &s)) r->DrawSprite(s, ToFloat(x), ToFloat(y));
}

void BLITSPRITESTRETCHED(double n, double x, double y, double w, double h) {
  int32_t s = 0;
  if (ZezaROZaderozi* r = RendererFor(n, &s)) {
    r->DrawSpriteStretched(s, ToFloat(x), ToFloat(y), ToFloat(w), ToFloat(h));
  }
}

void BLITSPRITESCALED(double n, double x, double y, double sx, double sy) {
  int32_t s = 0;
  ZezaROZaderozi* r = RendererFor(n, &s);
  if (!r) return;
  // The scaled size grows about the centre: a sprite 32 pixels wide at sx = 2 is drawn 64 wide,
  // starting 16 pixels left of x, so its centre stays where the unscaled sprite's centre would be.
  const double w = r->sprites[s].imageWidth;
  const double h = r->sprites[s].imageHeight;
  r->DrawSpriteStretched(s, ToFloat(x - (sx * w - w) * 0.5), ToFloat(y - (sy * h - h) * 0.5),
                         ToFloat(sx * w), ToFloat(sy * h));
}

void BLITSPRITEROTATED(double n, double x, double y, double angle) {
  // Rotation alone is a rotozoom at zoom 1.
  BLITSPRITEROTOZOOM(n, x, y, angle, 1.0);
}

void BLITSPRITEROTOZOOM(double n, double x, double y, double angle, double zoom) {
  int32_t s = 0;
  if (ZezaROZaderozi* r = RendererFor(n, &s)) {
    r->DrawSpriteRotoZoom(s, ToFloat(x), ToFloat(y), ToFloat(angle), ToFloat(zoom));
  }
}

void BLITFRAME(double n, double k, double x, double y) {
  int32_t s = 0;
  if (ZezaROZaderozi* r = RendererFor(n, &s)) r->DrawAnimFrame(s, ToInt32(k), ToFloat(x), ToFloat(y));
}

void BLITFRAMESTRETCHED(double n, double k, double x, double y, double w, double h) {
  int32_t s = 0;
  if (ZezaROZaderozi* r = RendererFor(n, &s)) {
    r->DrawAnimFrameStretched(s, ToInt32(k), ToFloat(x), ToFloat(y), ToFloat(w), ToFloat(h));
  }
}

void BLITFRAMEROTOZOOM(double n, double k, double x, double y, double angle, double zoom) {
  int32_t s = 0;
  if (ZezaROZaderozi* r = RendererFor(n, &s)) {
    r->DrawAnimFrameRotoZoom(s, ToInt32(k), ToFloat(x), ToFloat(y), ToFloat(angle), ToFloat(zoom));
  }
}

void SETBLENDMODE(double v) {
  if (engineSettings.renderer) engineSettings.renderer->SetBlendMode(ToFloat(v));
}
