#pragma once
// A 3D back end that draws nothing and records what the shared engine asked
// of it: world textures made and deleted, matrices, debug drawings.

#include <string>
#include <vector>

#include "desktop/image/rgba_image.h"
#include "scene3d/zuvazede3z.h"

struct RecordedTexture {
  uint32_t name;
  int32_t width;
  int32_t height;
  uint32_t firstPixel;  // RGBA bytes of pixel (0, 0), lowest byte red
};

struct RecordedDrawing {
  std::string kind;  // "sphere", "box", "line"
  Vec3 points[4];    // sphere: centre; box: centre, a, b, c; line: from, to
  float size;        // sphere radius
  int32_t colour;
  float width;
};

class RecordingScene : public Zuvazede3Z {
 public:
  explicit RecordingScene(ZezaROZaderozi* renderer = nullptr) : Zuvazede3Z(renderer) {}
  ~RecordingScene() override {
    for (ObjectSlot& slot : slots) DeleteWorldTextures(slot.textures.items, slot.textures.count);
  }

  void UseShader(uint32_t n) override { shadersUsed.push_back(n); }
  uint32_t MakeWorldTexture(const RgbaImage& image) override {
    const uint8_t* p = image.pixels;
    const uint32_t first = p ? (p[0] | p[1] << 8 | p[2] << 16 | static_cast<uint32_t>(p[3]) << 24) : 0;
    made.push_back({nextName, image.width, image.height, first});
    return nextName++;
  }
  void DeleteWorldTextures(const uint32_t* names, int32_t count) override {
    for (int32_t i = 0; i < count; ++i) deleted.push_back(names[i]);
  }
  void MultiplyCurrentMatrix(const float* m) override { multiplied.assign(m, m + 16); }
  void DrawDebugSphere(Vec3 centre, float radius, int32_t colour, int16_t width) override {
    drawings.push_back({"sphere", {centre}, radius, colour, static_cast<float>(width)});
  }
  void DrawDebugBox(Vec3 centre, Vec3 a, Vec3 b, Vec3 c, int32_t colour, int16_t width) override {
    drawings.push_back({"box", {centre, a, b, c}, 0.0f, colour, static_cast<float>(width)});
  }
  void DrawLine3D(Vec3 from, Vec3 to, int32_t colour, float width) override {
    drawings.push_back({"line", {from, to}, 0.0f, colour, width});
  }

  uint32_t nextName = 101;
  std::vector<RecordedTexture> made;
  std::vector<uint32_t> deleted;
  std::vector<uint32_t> shadersUsed;
  std::vector<float> multiplied;
  std::vector<RecordedDrawing> drawings;
};
