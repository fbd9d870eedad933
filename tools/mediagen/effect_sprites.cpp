#include "tools/mediagen/effect_sprites.h"

#include <cmath>

#include "tools/mediagen/character_strip.h"
#include "tools/mediagen/colour.h"
#include "tools/mediagen/fighter_pose.h"
#include "tools/mediagen/noise.h"

namespace {

// Whether the centre of pixel (x, y) lies in the oval |dx|^3 + |dy|^3 <= 1
// that fills w x h. The shadows are also the shapes the game tests for
// closeness: a plain ellipse would leave two fighters 20 pixels apart and
// 10 rows deep without overlapping shadows, where fighter 2 stops walking,
// so it would never attack; this rounder-cornered oval overlaps there.
bool InsideOval(int x, int y, int w, int h) {
  const float dx = std::fabs((static_cast<float>(x) + 0.5f - w * 0.5f) / (w * 0.5f));
  const float dy = std::fabs((static_cast<float>(y) + 0.5f - h * 0.5f) / (h * 0.5f));
  return dx * dx * dx + dy * dy * dy <= 1.0f;
}

void Sparkle(ArtImage* image, int x, int y, int size) {
  const Rgb8 edge = ToRgb8(Hex(0x40a0ff));
  const Rgb8 core = ToRgb8(Hex(0xffffff));
  for (int i = -size; i <= size; ++i) {
    image->Set(x + i, y, edge);
    image->Set(x, y + i, edge);
  }
  image->Set(x, y, core);
  if (size > 1) {
    image->Set(x + 1, y, core);
    image->Set(x - 1, y, core);
    image->Set(x, y + 1, core);
    image->Set(x, y - 1, core);
  }
}

// One right-facing defend frame; pose picks the sparkle pattern.
ArtImage DefendFrame(int pose) {
  ArtImage frame(kFrameSize, kFrameSize);
  const float cx = 22.0f, cy = 25.0f;  // behind the chest
  const float phase = static_cast<float>(pose % 6);
  for (int y = 0; y < kFrameSize; ++y) {
    for (int x = 0; x < kFrameSize; ++x) {
      const float dx = static_cast<float>(x) + 0.5f - cx;
      const float dy = (static_cast<float>(y) + 0.5f - cy) * 0.62f;
      const float d = std::sqrt(dx * dx + dy * dy);
      const float angle = std::atan2(dy, dx);
      if (std::fabs(angle) > 0.95f || d < 12.0f || d > 15.2f) continue;
      // Bright rim on the outside, a flicker band travelling along the arc.
      const float band = std::sin(angle * 7.0f + phase * 1.1f);
      Colour c = d > 14.1f ? Hex(0xe8fbff) : (d > 13.0f ? Hex(0x78d0ff) : Hex(0x2c78e8));
      if (band > 0.6f && d <= 14.1f) c = Hex(0xb8ecff);
      frame.Set(x, y, ToRgb8(c));
    }
  }
  ArtRandom random(static_cast<uint32_t>(pose) * 977u + 31u);
  for (int k = 0; k < 4; ++k) {
    const float a = random.Range(-0.9f, 0.9f);
    const float r = random.Range(16.0f, 19.0f);
    Sparkle(&frame, static_cast<int>(cx + std::cos(a) * r), static_cast<int>(cy + std::sin(a) * r / 0.62f),
            1 + random.Below(2));
  }
  return frame;
}

}  // namespace

ArtImage PaintShadow() {
  ArtImage shadow(kShadowWidth, kShadowHeight);
  for (int y = 0; y < kShadowHeight; ++y) {
    for (int x = 0; x < kShadowWidth; ++x) {
      if (InsideOval(x, y, kShadowWidth, kShadowHeight)) {
        shadow.Set(x, y, ToRgb8(Hex(0x1c1824)));
      }
    }
  }
  return shadow;
}

ArtImage PaintDefendStrip() {
  ArtImage frames[kPoseCount];
  for (int pose = 0; pose < kPoseCount; ++pose) frames[pose] = DefendFrame(pose);
  return AssembleStrip(frames);
}
