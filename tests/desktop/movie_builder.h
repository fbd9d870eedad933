#pragma once
// Writes short movies for the tests with FFmpeg's encoders: pictures of
// solid colours, one after another (lossless), and a sound track of one
// level, in a Matroska file.

#include <cstdint>
#include <string>
#include <vector>

struct MovieShape {
  int32_t width = 80;
  int32_t height = 40;
  int32_t framesPerSecond = 10;
  // One picture of each colour (0x00BBGGRR), in order.
  std::vector<uint32_t> colours = {0x0000FF, 0x00FF00, 0xFF0000, 0xFFFFFF, 0x808080};
  // Mono 16-bit sound of this level for the movie's length; none when the
  // rate is 0.
  int32_t soundRate = 22050;
  int16_t soundLevel = 8000;
};

// False when the file could not be written.
bool WriteMovie(const std::string& path, const MovieShape& shape);
