#pragma once
// The generated media as the engine sees them: pictures read by the
// engine's own image readers with the key the game loads them with, and
// collisions tested by the engine's renderer on sprites loaded as the game
// loads them.

#include <cstdint>
#include <string>
#include <vector>

#include "desktop/image/rgba_image.h"

// A picture of the media folder, or a part of one (a frame of a strip).
class MediaPicture {
 public:
  MediaPicture(const RgbaImage& image, int x, int y, int width, int height);

  // Solid: alpha not 0, as the engine's collision masks count it.
  bool Solid(int x, int y) const {
    return x >= 0 && y >= 0 && x < width && y < height && Pixel(x, y)[3] != 0;
  }
  // Red, green, blue, alpha.
  const uint8_t* Pixel(int x, int y) const { return image_->PixelAt(x_ + x, y_ + y); }
  // The w x h part whose top-left corner is (x, y).
  MediaPicture Part(int x, int y, int w, int h) const {
    return MediaPicture(*image_, x_ + x, y_ + y, w, h);
  }

  int width;
  int height;

 private:
  const RgbaImage* image_;
  int x_;
  int y_;
};

std::string MediaPath(const std::string& name);
std::vector<uint8_t> ReadFileBytes(const std::string& path);

// The file of the media folder, read once per test program: BMP files with
// the font key (black), PNG files with the game's key 39968. Fails the
// calling test when it cannot be read.
MediaPicture MediaImage(const std::string& name);

// Frame f of a strip of 48 x 48 frames.
MediaPicture FrameOf(const MediaPicture& strip, int frame);

// The renderer the collisions are tested on: false when this machine has
// no offscreen GL context.
bool GameRendererReady();

// SPRITESCOLLIDE and FRAMESCOLLIDE on the named media, loaded as sprites
// with the game's key (strips with 48 x 48 frames).
bool MediaSpritesCollide(const std::string& a, int xa, int ya, const std::string& b, int xb, int yb);
bool MediaFramesCollide(const std::string& a, int frameA, int xa, int ya, const std::string& b,
                        int frameB, int xb, int yb);
