#pragma once
// Worlds as a game makes them: twenty text models, sixteen still ones of
// 2,000 to 20,000 triangles and four animated ones of 3,000 to 5,000
// triangles in 20 to 30 frames, with a set of pictures. Written at a scale
// s: 1/s of the triangles, pictures of 1/s of the pixels (sides halved for
// s = 4, quartered for s = 16), for a bound of 1/s.

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

// A text model of `triangles` triangles along a zigzag sheet (vertex k at
// (k / 2, k % 2)), moved one unit in z each frame, in a few colours.
inline std::string SheetTextModel(int32_t triangles, int32_t frames) {
  std::string text = "DDDA 1.0\n1 0.5 0.5\n" + std::to_string(triangles) + "\n";
  for (int32_t k = 0; k < triangles; ++k) {
    text += std::to_string(40 * (k % 5)) + " 200 " + std::to_string(30 * (k % 3)) + " 3 " + std::to_string(k) +
            " 0 " + std::to_string(k + 1) + " 0 " + std::to_string(k + 2) + " 0\n";
  }
  text += std::to_string(frames) + "\n";
  for (int32_t f = 0; f < frames; ++f) {
    text += std::to_string(triangles + 2) + "\n";
    for (int32_t k = 0; k < triangles + 2; ++k) {
      text += std::to_string(k / 2) + " " + std::to_string(k % 2) + " " + std::to_string(f) + "\n";
    }
  }
  return text;
}

struct OrdinaryModel {
  int32_t triangles;
  int32_t frames;
};

// The twenty models at full scale.
inline std::vector<OrdinaryModel> OrdinaryModels() {
  std::vector<OrdinaryModel> models;
  for (int32_t i = 0; i < 16; ++i) models.push_back({2000 + 1200 * i, 1});
  for (int32_t i = 0; i < 4; ++i) models.push_back({3000 + 2000 * i / 3, 20 + 10 * i / 3});
  return models;
}

struct WorldPicture {
  int32_t width;
  int32_t height;
};

struct OrdinaryWorld {
  const char* name;
  std::vector<WorldPicture> pictures;  // at full scale
};

// count square pictures of sides spread evenly from `smallest` to `largest`.
inline std::vector<WorldPicture> SpreadPictures(int32_t count, int32_t smallest, int32_t largest) {
  std::vector<WorldPicture> pictures;
  for (int32_t i = 0; i < count; ++i) {
    const int32_t side = smallest + (largest - smallest) * i / (count - 1);
    pictures.push_back({side, side});
  }
  return pictures;
}

// The models alone, and with 10 pictures of 256-1024 pixels, 20 of
// 256-2048, 30 of 512-2048 and 12 of 1500 x 1000.
inline std::vector<OrdinaryWorld> OrdinaryWorlds() {
  return {{"models.ddw", {}},
          {"ten.ddw", SpreadPictures(10, 256, 1024)},
          {"twenty.ddw", SpreadPictures(20, 256, 2048)},
          {"thirty.ddw", SpreadPictures(30, 512, 2048)},
          {"twelve.ddw", std::vector<WorldPicture>(12, WorldPicture{1500, 1000})}};
}

// The side of a picture at scale s (1, 4 or 16).
inline int32_t ScaledSide(int32_t side, int32_t scale) { return scale == 16 ? side / 4 : scale == 4 ? side / 2 : side; }

// The models' files m1.ddd to m20.ddd in folder (ending in '/'), at scale s.
inline void WriteOrdinaryModels(const std::string& folder, int32_t scale) {
  const std::vector<OrdinaryModel> models = OrdinaryModels();
  for (size_t i = 0; i < models.size(); ++i) {
    std::ofstream(folder + "m" + std::to_string(i + 1) + ".ddd", std::ios::binary)
        << SheetTextModel(models[i].triangles / scale, models[i].frames);
  }
}

// The world's file in folder, naming the models and its pictures as
// p<width>x<height>.png (at scale s), each model textured by one of them;
// pictureFile(width, height) gives a picture's bytes for the pictures not
// yet written.
template <typename PictureFile>
void WriteOrdinaryWorld(const std::string& folder, const OrdinaryWorld& world, int32_t scale,
                        PictureFile pictureFile) {
  const size_t n = world.pictures.size();
  std::string text = ";DDW\n[textures]\ncount=" + std::to_string(n) + "\n";
  for (size_t i = 0; i < n; ++i) {
    const int32_t w = ScaledSide(world.pictures[i].width, scale);
    const int32_t h = ScaledSide(world.pictures[i].height, scale);
    const std::string name = "p" + std::to_string(w) + "x" + std::to_string(h) + ".png";
    if (!std::filesystem::exists(folder + name)) {
      const std::string bytes = pictureFile(w, h);
      std::ofstream(folder + name, std::ios::binary) << bytes;
    }
    text += std::to_string(i + 1) + "=" + name + "\n";
  }
  const size_t models = OrdinaryModels().size();
  text += "[objects]\ncount=" + std::to_string(models) + "\n";
  for (size_t i = 0; i < models; ++i) {
    text += std::to_string(i + 1) + "=m" + std::to_string(i + 1) + ".ddd\n";
    if (n > 0) text += std::to_string(i + 1) + "ta=" + std::to_string(i % n + 1) + "\n";
  }
  std::ofstream(folder + world.name, std::ios::binary) << text;
}
