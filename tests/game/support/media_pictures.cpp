/*
 * Reads the game's pictures with the engine's own reader and the game's key colour, and keeps each
 * one for the rest of the program. It matches pictures and 48 x 48 strip frames against captured
 * shots, names the strip file of a character sprite, and picks the stage whose background best
 * fits a rectangle of a shot.
 */
#include "tests/game/support/media_pictures.h"

#include <cstdlib>
#include <map>

#include "desktop/image/read_image_file.h"
#include "game/game_media.h"

namespace {

constexpr int32_t kFrameSide = 48;
constexpr int32_t kFramesPerRow = 6;

}  // namespace

const MediaPicture& LoadMediaPicture(const std::string& name) {
  // A std::map keeps references to its entries valid across later inserts, so the references
  // handed out stay usable.
  static std::map<std::string, MediaPicture> cache;
  auto found = cache.find(name);
  if (found != cache.end()) return found->second;
  // The entry is made before the read, so a file that fails to read stays cached with width 0 and
  // is not tried again.
  MediaPicture& picture = cache[name];
  RgbaImage image;
  const std::string path = std::string(QUORRAL_MEDIA_DIR) + "/" + name;
  if (!ReadImageFile(image, path.c_str(), static_cast<int32_t>(kGameKeyColour))) return picture;
  picture.width = image.width;
  picture.height = image.height;
  // The size is computed in 64 bits, so width × height × 4 cannot overflow int32.
  picture.rgba.assign(image.pixels, image.pixels + int64_t{image.width} * image.height * 4);
  return picture;
}

PixelMatch MatchPicture(const Screenshot& shot, const MediaPicture& picture, int32_t sx,
                        int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy) {
  PixelMatch match;
  for (int32_t y = 0; y < h; ++y) {
    for (int32_t x = 0; x < w; ++x) {
      const int32_t px = dx + x;
      const int32_t py = dy + y;
      if (px < 0 || py < 0 || px >= shot.width || py >= shot.height) continue;
      if (sx + x >= picture.width || sy + y >= picture.height) continue;
      const uint8_t* want = picture.At(sx + x, sy + y);
      // Only fully opaque pixels are compared; keyed or partly transparent ones count neither way.
      if (want[3] != 255) continue;
      const uint8_t* got = shot.At(px, py);
      ++match.compared;
      if (got[0] != want[0] || got[1] != want[1] || got[2] != want[2]) ++match.differing;
    }
  }
  return match;
}

PixelMatch MatchFrame(const Screenshot& shot, const std::string& strip, int32_t frame, int32_t x,
                      int32_t y) {
  // Frame 82 comes from (192, 624): column 82 % 6 = 4, row 82 / 6 = 13.
  const int32_t sx = kFrameSide * (frame % kFramesPerRow);
  const int32_t sy = kFrameSide * (frame / kFramesPerRow);
  return MatchPicture(shot, LoadMediaPicture(strip), sx, sy, kFrameSide, kFrameSide, x, y);
}

// Sprite 4 maps to chars/1.png and sprite 19 to chars/16.png.
std::string CharacterFile(int32_t sprite) { return "chars/" + std::to_string(sprite - 3) + ".png"; }

int32_t StageShownIn(const Screenshot& shot, int32_t x, int32_t y, int32_t w, int32_t h) {
  int32_t best = -1;
  int64_t bestDistance = 0;
  // bg1 to bg32 map to stages 200 to 231, as 199 + n.
  for (int32_t n = 1; n <= 32; ++n) {
    const MediaPicture& stage = LoadMediaPicture("stages/bg" + std::to_string(n) + ".png");
    // Missing files are skipped; if none loads, the result stays -1.
    if (stage.width == 0) continue;
    int64_t distance = 0;
    // Sampled sparsely: the scenes differ everywhere.
    for (int32_t py = 2; py < h; py += 5) {
      for (int32_t px = 2; px < w; px += 5) {
        const uint8_t* got = shot.At(x + px, y + py);
        // Each sample point is mapped proportionally into the stage picture, a nearest-pixel scale
        // of the stage into the rectangle.
        const uint8_t* want = stage.At(px * stage.width / w, py * stage.height / h);
        for (int c = 0; c < 3; ++c) distance += std::abs(got[c] - want[c]);
      }
    }
    // On a tie the earlier stage is kept.
    if (best < 0 || distance < bestDistance) {
      best = 199 + n;
      bestDistance = distance;
    }
  }
  return best;
}
