// Worlds under the desktop's bound, textures uploaded as the program
// uploads them: what an ordinary world holds loads whole.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "tests/image/support/png_builder.h"
#include "tests/scene3d/support/ordinary_world.h"
#include "tests/scene3d/support/world_heap.h"
#include "tests/scene3d_opengl/scene_fixture.h"

namespace {

// The desktop back end under a bound of a test's choosing.
class BoundedGlScene : public GlZuvazede3Z {
 public:
  BoundedGlScene(GlRenderer* renderer, int64_t model, int64_t world)
      : GlZuvazede3Z(renderer), model_(model), world_(world) {}
  int64_t BuildLimit() const override { return model_; }
  int64_t WorldLimit() const override { return world_; }

 private:
  int64_t model_;
  int64_t world_;
};

class WorldBoundTest : public SceneFixture {
 protected:
  void SetUp() override {
    SceneFixture::SetUp();
    worldFolder = folder + "/worlds/";
    std::filesystem::create_directories(worldFolder);
  }
  void TearDown() override {
    std::filesystem::remove_all(worldFolder);
    SceneFixture::TearDown();
  }

  std::string worldFolder;
};

std::string PngOf(int32_t width, int32_t height) {
  const std::vector<uint8_t> png = BuildPng(LowBitPng(width, height, PNG_COLOR_TYPE_GRAY));
  return std::string(png.begin(), png.end());
}

// What the GL holds of the world's textures, as it reports the size and
// texel bits of every level of each texture it made.
int64_t GlTextureBytes(const ObjectSlot& slot) {
  int64_t bytes = 0;
  for (int32_t i = 0; i < slot.textures.count; ++i) {
    if (slot.textures[i] == 0) continue;
    glBindTexture(GL_TEXTURE_2D, slot.textures[i]);
    for (GLint level = 0; level < 16; ++level) {
      GLint width = 0;
      GLint height = 0;
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_WIDTH, &width);
      glGetTexLevelParameteriv(GL_TEXTURE_2D, level, GL_TEXTURE_HEIGHT, &height);
      int64_t bits = 0;
      for (const GLenum channel : {GL_TEXTURE_RED_SIZE, GL_TEXTURE_GREEN_SIZE, GL_TEXTURE_BLUE_SIZE,
                                   GL_TEXTURE_ALPHA_SIZE, GL_TEXTURE_LUMINANCE_SIZE, GL_TEXTURE_INTENSITY_SIZE}) {
        GLint size = 0;
        glGetTexLevelParameteriv(GL_TEXTURE_2D, level, channel, &size);
        bits += size;
      }
      bytes += int64_t{width} * height * bits / 8;
    }
  }
  glBindTexture(GL_TEXTURE_2D, 0);
  return bytes;
}

// Worlds as a game makes them, at a sixteenth of their size under a
// sixteenth of the bound: twenty text models, still and animated, and up to
// thirty pictures of up to 2048 x 2048 pixels, each a texture of its
// power-of-two size here.
TEST_F(WorldBoundTest, OrdinaryWorldsLoadWhole) {
  constexpr int32_t kScale = 16;
  WriteOrdinaryModels(worldFolder, kScale);
  BoundedGlScene bounded(&Renderer(), Scene().BuildLimit() / kScale, Scene().WorldLimit() / kScale);
  for (const OrdinaryWorld& world : OrdinaryWorlds()) {
    SCOPED_TRACE(world.name);
    WriteOrdinaryWorld(worldFolder, world, kScale, PngOf);
    std::remove((folder + "/ErrorLog.txt").c_str());
    ASSERT_TRUE(bounded.LoadObject((worldFolder + world.name).c_str(), 2));
    const ObjectSlot& slot = bounded.slots[2];
    int32_t models = 0;
    int32_t textures = 0;
    for (const MeshObjectX& mesh : slot.meshes) models += mesh.frames.count > 0 ? 1 : 0;
    for (int32_t i = 0; i < slot.textures.count; ++i) textures += slot.textures[i] != 0 ? 1 : 0;
    EXPECT_EQ(models, 20);
    EXPECT_EQ(textures, static_cast<int32_t>(world.pictures.size()));
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
    EXPECT_LE(GlTextureBytes(slot), bounded.WorldLimit());
  }
}

// What the GL holds of a world's pictures, as it reports the textures it
// made, stays within the world's bound: a picture is counted at its
// texture, of power-of-two sides here, not at its own size. Ten pictures
// of 513 x 513 pixels, each a texture of 1024 x 1024 (4 MB), under a bound
// of 20 MB.
TEST_F(WorldBoundTest, WhatTheGlHoldsOfAWorldsPicturesStaysWithinItsBound) {
  std::ofstream(worldFolder + "p.png", std::ios::binary) << PngOf(513, 513);
  std::ofstream(worldFolder + "ten.ddw", std::ios::binary) << WorldNaming(std::vector<std::string>(10, "p.png"), {});
  BoundedGlScene bounded(&Renderer(), Scene().BuildLimit(), int64_t{20} << 20);
  testing::internal::CaptureStdout();  // the refusals
  ASSERT_TRUE(bounded.LoadObject((worldFolder + "ten.ddw").c_str(), 2));
  testing::internal::GetCapturedStdout();
  const ObjectSlot& slot = bounded.slots[2];
  EXPECT_GT(EntriesTaken(slot), 0);
  EXPECT_LE(GlTextureBytes(slot), bounded.WorldLimit()) << EntriesTaken(slot) << " of 10 taken";
}

}  // namespace
