#pragma once
// The game's pictures as the tests expect to see them on screen: read from
// the media folder with the engine's own reader, keyed as the game loads
// them, and compared with captured frames.

#include <cstdint>
#include <string>
#include <vector>

#include "tests/game/support/scripted_game.h"

struct MediaPicture {
  int32_t width = 0;  // 0 when the file could not be read
  int32_t height = 0;
  std::vector<uint8_t> rgba;

  const uint8_t* At(int32_t x, int32_t y) const {
    return &rgba[(static_cast<size_t>(y) * width + x) * 4];
  }
};

// Read once per program.
const MediaPicture& LoadMediaPicture(const std::string& name);

// Opaque pixels of the picture's area (sx, sy, w, h) compared with the
// shot at (dx, dy), and how many of them differ.
struct PixelMatch {
  int32_t compared = 0;
  int32_t differing = 0;
};
PixelMatch MatchPicture(const Screenshot& shot, const MediaPicture& picture, int32_t sx,
                        int32_t sy, int32_t w, int32_t h, int32_t dx, int32_t dy);
// Frame k of a 48 x 48 strip drawn with its top-left corner at (x, y).
PixelMatch MatchFrame(const Screenshot& shot, const std::string& strip, int32_t frame, int32_t x,
                      int32_t y);
// The strip file of a character sprite (4 to 19).
std::string CharacterFile(int32_t sprite);

// The stage sprite (200 to 231) whose picture, scaled into the rectangle,
// is closest to what the shot shows there.
int32_t StageShownIn(const Screenshot& shot, int32_t x, int32_t y, int32_t w, int32_t h);
