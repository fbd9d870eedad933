/*
 * Paints the three 320 x 240 pictures. The splash shows a sunset, two tripled fighters and the
 * title. The selection overlay has a striped backdrop with a framed window cleared where the stage
 * preview goes. The pause picture is a shaded panel. TitleStyle and PlainStyle set the lettering.
 * Bevel draws a gold frame outside a rectangle, Pedestal a gold-rimmed ellipse, and Scaled
 * enlarges an image by nearest neighbour, copying only opaque pixels.
 */
#include "tools/mediagen/screen_overlays.h"

#include <cmath>

#include "tools/mediagen/character_strip.h"
#include "tools/mediagen/colour.h"
#include "tools/mediagen/noise.h"
#include "tools/mediagen/pixel_text.h"

namespace {

// Larger titles get a two-pixel outline. Every title has a drop shadow one glyph pixel down-right.
TextStyle TitleStyle(int scale) {
  TextStyle s;
  s.scale = scale;
  s.top = Hex(0xfff6b0);
  s.bottom = Hex(0xe07810);
  s.outline = Hex(0x2a0a04);
  s.outlineWidth = scale > 2 ? 2 : 1;
  s.dropShadow = true;
  return s;
}

TextStyle PlainStyle(Colour c) {
  TextStyle s;
  s.top = c;
  // The bottom of the gradient is the same colour at 80 % brightness. Scale, outline colour and
  // width stay at the TextStyle defaults: 1, dark, one pixel.
  s.bottom = c * 0.8f;
  return s;
}

// A bevelled border of `width` pixels around the rectangle (x, y, w, h),
// drawn outside it.
void Bevel(ArtImage* image, int x, int y, int w, int h, int width) {
  // From the outermost ring inward: dark, bright gold, mid gold, dark brown.
  const Colour tones[] = {Hex(0x1a0e06), Hex(0xf0c050), Hex(0xa06018), Hex(0x3a2008)};
  for (int i = 0; i < width; ++i) {
    // i * 4 / width spreads the four tones over the rings: width 3 uses tones 0, 1, 2, and width 4
    // uses all four.
    const Rgb8 c = ToRgb8(tones[i * 4 / width]);
    // Ring i lies width - i pixels outside the rectangle, so the outermost ring is drawn first and
    // the last ring touches the rectangle.
    const int d = width - i;
    image->FillRect(x - d, y - d, w + 2 * d, 1, c);
    image->FillRect(x - d, y + h + d - 1, w + 2 * d, 1, c);
    image->FillRect(x - d, y - d, 1, h + 2 * d, c);
    image->FillRect(x + w + d - 1, y - d, 1, h + 2 * d, c);
  }
}

void Pedestal(ArtImage* image, int cx, int cy) {
  for (int y = -5; y <= 5; ++y) {
    for (int x = -20; x <= 20; ++x) {
      // Ellipse test with radii 20 and 5. e above 0.75 is the gold rim; inside it the upper half
      // is lighter than the lower.
      const float e = (static_cast<float>(x) / 20.0f) * (static_cast<float>(x) / 20.0f) +
                      (static_cast<float>(y) / 5.0f) * (static_cast<float>(y) / 5.0f);
      if (e > 1.0f) continue;
      const Colour c = e > 0.75f ? Hex(0xf0c050) : (y < 0 ? Hex(0x40507a) : Hex(0x28304e));
      image->Set(cx + x, cy + y, ToRgb8(c));
    }
  }
}

ArtImage Scaled(const ArtImage& src, int k) {
  // Each output pixel samples src at (x / k, y / k). Transparent source pixels leave the output
  // pixel unset.
  ArtImage out(src.Width() * k, src.Height() * k);
  for (int y = 0; y < out.Height(); ++y) {
    for (int x = 0; x < out.Width(); ++x) {
      if (src.Opaque(x / k, y / k)) out.Set(x, y, src.Get(x / k, y / k));
    }
  }
  return out;
}

}  // namespace

ArtImage PaintSelectionOverlay() {
  ArtImage image(kScreenWidth, kScreenHeight);
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      const float t = static_cast<float>(y) / kScreenHeight;
      Colour c = Mix(Hex(0x141c40), Hex(0x06081a), t);
      // Bands 6 pixels wide run along x + y, and every other band is 18 % brighter.
      if (((x + y) / 6) % 2 == 0) c = c * 1.18f;  // diagonal pin-stripes
      image.Set(x, y, ToRgb8(c));
    }
  }
  // The frame is drawn before the preview rectangle is cleared. The frame lies wholly outside the
  // hole, and nothing painted stays inside it.
  Bevel(&image, kPreviewLeft, kPreviewTop, kPreviewWidth, kPreviewHeight, 4);
  for (int y = kPreviewTop; y < kPreviewTop + kPreviewHeight; ++y) {
    for (int x = kPreviewLeft; x < kPreviewLeft + kPreviewWidth; ++x) image.Clear(x, y);
  }
  // Centre x 160 is half of kScreenWidth.
  DrawTextCentred(&image, 160, 6, "QUORRAL", TitleStyle(3));
  DrawTextCentred(&image, 160, 32, "CHOOSE YOUR STAGE AND FIGHTERS", PlainStyle(Hex(0xc8d4ff)));
  TextStyle tag = TitleStyle(2);
  DrawTextCentred(&image, 39, 70, "P1", tag);
  DrawTextCentred(&image, 302, 70, "CPU", tag);
  // The pedestals span rows 199 to 209, so the labels starting at row 210 sit just below them.
  Pedestal(&image, 54, 204);
  Pedestal(&image, 264, 204);
  const TextStyle label = PlainStyle(Hex(0xffffff));
  DrawTextCentred(&image, 54, 210, "FIGHTER 1", label);
  DrawTextCentred(&image, 264, 210, "FIGHTER 2", label);
  const TextStyle help = PlainStyle(Hex(0xffe890));
  DrawTextCentred(&image, 160, 221, "TAB STAGE  L/R SHIFT FIGHTERS  PGUP/PGDN VOLUME", help);
  // Only the buttons both programs have: the handheld has no F.
  DrawTextCentred(&image, 160, 231, "A / D / CTRL / ENTER  FIGHT!", help);
  return image;
}

ArtImage PaintPauseOverlay() {
  ArtImage image(kScreenWidth, kScreenHeight);
  // The 208 x 104 panel is centred: 56 + 104 = 160 and 68 + 52 = 120.
  const int x = 56, y = 68, w = 208, h = 104;
  // A shadow 4 pixels down-right, painted first so that the panel covers all but its right and
  // bottom edges.
  image.FillRect(x + 4, y + 4, w, h, ToRgb8(Hex(0x04040a)));
  for (int yy = y; yy < y + h; ++yy) {
    const float t = static_cast<float>(yy - y) / h;
    image.FillRect(x, yy, w, 1, ToRgb8(Mix(Hex(0x24306a), Hex(0x0c1030), t)));
  }
  Bevel(&image, x, y, w, h, 3);
  DrawTextCentred(&image, 160, y + 10, "PAUSED", TitleStyle(3));
  const TextStyle keys = PlainStyle(Hex(0xffe890));
  DrawTextCentred(&image, 160, y + 46, "ENTER : RESUME", keys);
  DrawTextCentred(&image, 160, y + 60, "TAB : FIGHTER SELECT", keys);
  DrawTextCentred(&image, 160, y + 74, "BOTH SHIFTS + ENTER : QUIT", keys);
  return image;
}

ArtImage PaintSplash() {
  ArtImage image(kScreenWidth, kScreenHeight);
  const int ground = 206;
  for (int y = 0; y < kScreenHeight; ++y) {
    for (int x = 0; x < kScreenWidth; ++x) {
      Colour c;
      if (y < ground) {
        const float t = static_cast<float>(y) / ground;
        c = t < 0.6f ? Mix(Hex(0x1a0838), Hex(0xb02850), t / 0.6f)
                     : Mix(Hex(0xb02850), Hex(0xffa040), (t - 0.6f) / 0.4f);
        const float dx = static_cast<float>(x - 160), dy = static_cast<float>(y - 150);
        const float d = std::sqrt(dx * dx + dy * dy);
        // Inside a disc of radius 62 around (160, 150) lies the sun, shaded from row 88 downward.
        // Below row 120, rows where y % 7 is 5 or 6 keep the sky, cutting stripes into the sun's
        // lower part.
        if (d < 62.0f) c = (static_cast<int>(y) % 7 < 5 || y < 120) ? Mix(Hex(0xfff0a0), Hex(0xff8030), (static_cast<float>(y) - 88.0f) / 124.0f) : c;
        // Ridge row from noise: between 134 and 168, since FractalNoise lies in 0..1. Below the
        // ridge the silhouette replaces both sky and sun.
        const float ridge = 168.0f - 34.0f * FractalNoise(static_cast<float>(x) / 60.0f, 0.5f, 7u, 4);
        if (static_cast<float>(y) > ridge) c = Mix(Hex(0x2a0a30), Hex(0x40103a), static_cast<float>(y - 140) / 70.0f);
      } else {
        c = Mix(Hex(0x301020), Hex(0x100408), static_cast<float>(y - ground) / 34.0f);
      }
      image.Set(x, y, ToRgb8(c));
    }
  }
  // Frame PoseOf(32) tripled. The rival is mirrored before scaling so the two fighters face each
  // other.
  const ArtImage hero = Scaled(PaintStripFrame(FighterLookOf(0), PoseOf(32)), 3);
  const ArtImage rival = Scaled(PaintStripFrame(FighterLookOf(1), PoseOf(32)).MirroredLeftRight(), 3);
  // Sole row 43 of a frame (kSoleOffset) becomes rows 129..131 once tripled. Pasting at ground -
  // 130 puts the soles' top row one row above the ground line.
  image.Paste(hero, 12, ground - 43 * 3 - 1);
  image.Paste(rival, kScreenWidth - 12 - rival.Width(), ground - 43 * 3 - 1);
  // The title is drawn after the fighters so it lies over them.
  DrawTextCentred(&image, 160, 16, "QUORRAL", TitleStyle(6));
  DrawTextCentred(&image, 160, 62, "A FIGHTING GAME", PlainStyle(Hex(0xffe8c0)));
  DrawTextCentred(&image, 160, 222, "LOADING...", PlainStyle(Hex(0xffffff)));
  return image;
}
