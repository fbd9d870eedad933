#include <png.h>

#include <algorithm>
#include <filesystem>
#include <string>

#include "tests/handheld_scene3d/child_line.h"
#include "tests/handheld_scene3d/scene_rig.h"
#include "tests/handheld_scene3d/world_held.h"
#include "tests/image/support/bmp_builder.h"
#include "tests/image/support/png_builder.h"
#include "tests/scene3d/support/address_space_limit.h"
#include "tests/scene3d/support/model_bytes.h"
#include "tests/scene3d/support/ordinary_world.h"
#include "tests/scene3d/support/peak_memory.h"
#include "tests/scene3d/support/world_heap.h"

namespace handheld_scene3d_test {
namespace {

std::string Bmp(Rgb colour) {
  BmpPicture picture;
  picture.width = 4;
  picture.height = 4;
  picture.colours.assign(16, colour);
  const std::vector<uint8_t> bytes = BuildBmp(picture);
  return std::string(bytes.begin(), bytes.end());
}

class HandheldWorld : public SceneRig {
 protected:
  // A world in `folder` (ending in a separator, or empty) of two white
  // quads, left and right of the centre at depth -3, from the models'
  // subfolder, with texture numbers ta.
  void WriteWorld(const std::string& folder, const std::string& name, const char* ta1, const char* ta2,
                  int32_t textureCount) {
    BuildQuad(20, -1.5f, -0.5f, -0.5f, 0.5f, -3, 0xFFFFFF);
    BuildQuad(21, 0.5f, -0.5f, 1.5f, 0.5f, -3, 0xFFFFFF);
    std::filesystem::create_directories(Path(folder + "models"));
    ASSERT_EQ(SAVEOBJECT((Path(folder) + "models/left.ddd").c_str(), 20), 1.0);
    ASSERT_EQ(SAVEOBJECT((Path(folder) + "models/right.ddd").c_str(), 21), 1.0);
    WriteFile(Path(folder + "red.bmp"), Bmp({255, 0, 0}));
    WriteFile(Path(folder + "green.bmp"), Bmp({0, 255, 0}));
    std::string text = ";DDW\n[textures]\ncount=" + std::to_string(textureCount) +
                       "\n1=red.bmp\n2=green.bmp\n[objects]\ncount=2\n1=models/left.ddd\n2=models/right.ddd\n";
    if (ta1) text += std::string("1ta=") + ta1 + "\n";
    if (ta2) text += std::string("2ta=") + ta2 + "\n";
    WriteFile(Path(folder + name), text);
  }

  // The pixels at the centres of the left and right quads.
  std::pair<uint16_t, uint16_t> DrawWorld(const std::string& path) {
    EXPECT_EQ(LOADOBJECT(path.c_str(), 7), 1.0);
    canvas.Clear(kBlack, 0xFFFF);
    BEGIN3DMODE(1, 100, 60);
    DRAWOBJECT(7, 0);
    return {canvas.Color(160 - 69, 120), canvas.Color(160 + 69, 120)};
  }
};

TEST_F(HandheldWorld, EachMeshDrawsWithItsOwnWorldTexture) {
  struct Case {
    const char* ta1;
    const char* ta2;
    int32_t textures;
    uint16_t left, right;
  };
  const Case cases[] = {
      {"1", "2", 2, kRed565, kGreen565},
      {"2", "1", 2, kGreen565, kRed565},
      {nullptr, "2", 2, kRed565, kGreen565},  // missing: 0, the first texture
      {"3", "-2", 2, kWhite565, kWhite565},   // naming none: untextured
      {"1", "2", 0, kWhite565, kWhite565},    // a world without textures
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::to_string(c.textures) + (c.ta1 ? c.ta1 : "-") + "/" + c.ta2);
    WriteWorld("", "level.ddw", c.ta1, c.ta2, c.textures);
    const auto [left, right] = DrawWorld(Path("level.ddw"));
    EXPECT_EQ(left, c.left);
    EXPECT_EQ(right, c.right);
  }
}

TEST_F(HandheldWorld, ModelsAndTexturesComeFromTheWorldsFolderCutAtEitherSeparator) {
  WriteWorld("worlds/", "level.ddw", "1", "2", 2);
  EXPECT_EQ(DrawWorld(Path("worlds/level.ddw")), std::make_pair(kRed565, kGreen565));
  EXPECT_EQ(DrawWorld(Path("worlds") + "\\level.ddw"), std::make_pair(kRed565, kGreen565));
  // A path too long for the loader's buffers fails rather than overruns.
  const std::string longPath = Path(std::string(1100, 'a') + ".ddw");
  EXPECT_EQ(LOADOBJECT(longPath.c_str(), 8), 0.0);
}

TEST_F(HandheldWorld, AWorldBindsItsTexturesAndLeavesTheOneBoundBefore) {
  WriteWorld("", "level.ddw", "1", "2", 2);
  const std::vector<uint16_t> sprite(4, kWhite565);
  swr::BindTexture(sprite.data(), 2, 2);
  ASSERT_EQ(LOADOBJECT(Path("level.ddw").c_str(), 7), 1.0);
  scene.Begin3DMode(1, 100, 60);
  swr::BindTexture(sprite.data(), 2, 2);
  scene.DrawObject(7, 0, 0, 0, false);
  EXPECT_EQ(canvas.Color(160 - 69, 120), kRed565);
  EXPECT_EQ(swr::Context().state.texturePixels, sprite.data());

  // A mesh drawn with the world's list keeps its texture bound; emptying
  // the slot frees the texels and must not leave them bound.
  ObjectSlot& slot = scene.slots[7];
  scene.DrawMesh(slot.meshes[1], 0, 0, 0, false, slot.textures.items, slot.textures.count);
  ASSERT_EQ(swr::Context().state.texturePixels, scene.WorldTextureOf(slot.textures[1])->pixels);
  BuildQuad(7, -1, -1, 1, 1, -3, 0x0000FF);  // the slot is emptied first
  EXPECT_EQ(swr::Context().state.texturePixels, nullptr);
  canvas.Clear(kBlack, 0xFFFF);
  DRAWOBJECT(7, 0);
  EXPECT_EQ(canvas.Color(160, 120), kRed565);
}

TEST_F(HandheldWorld, AWorldTextureKeysItsOwnTransparentTexels) {
  // The left half transparent (the sprites' transparent colour), the right
  // half red; the key left off, as a sprite without transparent pixels
  // leaves it.
  BmpPicture holed;
  holed.width = 4;
  holed.height = 4;
  for (int32_t i = 0; i < 16; ++i) holed.colours.push_back(i % 4 < 2 ? Rgb{255, 0, 128} : Rgb{255, 0, 0});
  const std::vector<uint8_t> bytes = BuildBmp(holed);
  WriteWorld("", "level.ddw", "1", "2", 2);
  WriteFile(Path("red.bmp"), std::string(bytes.begin(), bytes.end()));
  ASSERT_EQ(LOADOBJECT(Path("level.ddw").c_str(), 7), 1.0);
  canvas.Clear(kBlack, 0xFFFF);
  BEGIN3DMODE(1, 100, 60);
  swr::SetColorKey(0xF810, 0);
  DRAWOBJECT(7, 0);
  // The left quad shows its red half only; the right quad, without
  // transparent texels, draws whole.
  EXPECT_EQ(canvas.Color(160 - 69 - 15, 120), kBlack);
  EXPECT_EQ(canvas.Color(160 - 69 + 15, 120), kRed565);
  EXPECT_EQ(canvas.Color(160 + 69, 120), kGreen565);
  EXPECT_EQ(swr::Context().state.colorKeyEnabled, 0);
}

TEST_F(HandheldWorld, SavingASlotWithoutAMeshAnswersZero) {
  EXPECT_EQ(SAVEOBJECT(Path("none.ddd").c_str(), 30), 0.0);
  BuildQuad(31, -1, -1, 1, 1, -3, 0x0000FF);
  EXPECT_EQ(SAVEOBJECT(Path("one.ddd").c_str(), 31), 1.0);
  EXPECT_EQ(SAVEOBJECT(Path("no/such/folder/one.ddd").c_str(), 31), 0.0);
}

// The handheld back end under bounds of a test's choosing: a model's and a
// world's.
class BoundedScene : public FixedGlZuvazede3Z {
 public:
  BoundedScene(int64_t model, int64_t world) : FixedGlZuvazede3Z(nullptr), modelLimit(model), worldLimit(world) {}
  int64_t BuildLimit() const override { return modelLimit; }
  int64_t WorldLimit() const override { return worldLimit; }

  int64_t modelLimit;
  int64_t worldLimit;
};

// A world of ten entries of one file each, as textures or as objects.
std::string TenOf(const char* section, const char* name) {
  std::string text = std::string(";DDW\n[") + section + "]\ncount=10\n";
  for (int32_t i = 1; i <= 10; ++i) text += std::to_string(i) + "=" + name + "\n";
  return text;
}

// A world naming one model ten times, one naming ten big pictures (1-bit
// PNGs of a few kilobytes, a megapixel each), and one naming a text model
// after them, load in a fresh process under a world bound that holds some
// of them: what is taken is what the bound holds, with room for all that
// its load builds, the rest is refused with its lines (the text model
// before it is built), and the load's peak memory stays within the bound.
TEST_F(HandheldWorld, AWorldOfManyEntriesTakesNoMoreThanItsBound) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer keeps freed memory resident";
  WriteFile(Path("m.ddd"), ListModel(301, 200).Bytes());
  WriteFile(Path("t.ddd"), SheetTextModel(20000, 1));
  const std::vector<uint8_t> png = BuildPng(LowBitPng(1024, 1024, PNG_COLOR_TYPE_GRAY));
  ASSERT_LT(png.size(), 4096u);
  WriteFile(Path("p.png"), std::string(png.begin(), png.end()));
  WriteFile(Path("models.ddw"), TenOf("objects", "m.ddd"));
  WriteFile(Path("pictures.ddw"), TenOf("textures", "p.png"));
  WriteFile(Path("mixed.ddw"), TenOf("textures", "p.png") + "[objects]\ncount=1\n1=t.ddd\n");
  ASSERT_EQ(LOADOBJECT(Path("m.ddd").c_str(), 1), 1.0);
  const int64_t modelHeld = scene.MeshHeldBytes(scene.slots[1].meshes[0]);
  const int64_t modelBuilt = scene.MeshLoadBytes(scene.slots[1].meshes[0]);
  const int64_t pictureHeld = scene.WorldTextureHeldBytes(1024, 1024);
  const int64_t pictureBuilt = scene.WorldTextureBytes(1024, 1024);
  struct Case {
    const char* world;
    int64_t bound;
    int32_t taken;
    std::vector<std::string> refused;  // in order, each as often as it is refused
  };
  const std::vector<std::string> m(6, "m.ddd");
  const std::vector<std::string> p(7, "p.png");
  std::vector<std::string> pt = p;
  pt.push_back("t.ddd");
  // Three pictures leave less than the text model's unpacked records.
  const Case cases[] = {{"models.ddw", 3 * modelHeld + modelBuilt + modelHeld / 2, 4, m},
                        {"pictures.ddw", 2 * pictureHeld + pictureBuilt + pictureHeld / 2, 3, p},
                        {"mixed.ddw", 2 * pictureHeld + pictureBuilt + pictureHeld / 2, 3, pt}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.world);
    ClearLog();
    const std::string said = LineFromChild([&] {
      BoundedScene bounded(scene.BuildLimit(), c.bound);
      PeakMemory peak;
      if (!peak.Start()) return std::string("no peak");
      testing::internal::CaptureStdout();  // the pictures' refusals
      bounded.LoadObject(Path(c.world).c_str(), 2);
      testing::internal::GetCapturedStdout();
      const int64_t rise = peak.Rise();
      const ObjectSlot& slot = bounded.slots[2];
      int32_t taken = 0;
      for (const MeshObjectX& mesh : slot.meshes) taken += mesh.frames.count > 0 ? 1 : 0;
      for (int32_t i = 0; i < slot.textures.count; ++i) taken += slot.textures[i] != 0 ? 1 : 0;
      return "taken " + std::to_string(taken) + " peak " + std::to_string(rise) + " held " +
             std::to_string(HandheldWorldHeld(bounded, slot));
    });
    long long rise = -1;
    long long held = -1;
    int taken = -1;
    ASSERT_EQ(std::sscanf(said.c_str(), "taken %d peak %lld held %lld", &taken, &rise, &held), 3) << said;
    EXPECT_EQ(taken, c.taken);
    EXPECT_LE(rise, c.bound) << said;
    EXPECT_LE(held, c.bound) << said;
    std::vector<std::string> refused;
    for (const std::string& entry : c.refused) refused.insert(refused.end(), {"# malloc error", Path(entry)});
    EXPECT_EQ(LogLines(), refused);
  }
}

// What a world holds here, measured on the heap apart from the engine's
// count, stays within its bound: twenty copies of an entry under a bound
// that holds fifteen and a half of them as measured. An entry counted short
// is taken past the bound: a packed model of twenty frames, a text model,
// the text form's triangle, a picture.
TEST_F(HandheldWorld, WhatAWorldHoldsOnTheHeapStaysWithinItsBound) {
  WriteFile(Path("p.ddd"), ListModel(301, 20).Bytes());
  WriteFile(Path("t.ddd"), SheetTextModel(200, 5));
  WriteFile(Path("triangle.ddd"), "DDDA 1.1 1 0.5 0.5 1 255 0 0 3 0 0 1 0 2 0 1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1");
  const std::vector<uint8_t> png = BuildPng(LowBitPng(256, 256, PNG_COLOR_TYPE_GRAY));
  WriteFile(Path("p.png"), std::string(png.begin(), png.end()));
  const std::vector<std::string> none;
  BoundedScene bounded(scene.BuildLimit(), 0);
  for (const char* entry : {"p.ddd", "t.ddd", "triangle.ddd", "p.png"}) {
    SCOPED_TRACE(entry);
    const std::vector<std::string> twenty(20, entry);
    const bool picture = std::string(entry).ends_with(".png");
    WriteFile(Path("w.ddw"), WorldNaming(picture ? twenty : none, picture ? none : twenty));
    testing::internal::CaptureStdout();  // the pictures' refusals
    const WorldOnTheHeap world = MeasureWorldOnTheHeap(bounded, Path("w.ddw"), 20);
    testing::internal::GetCapturedStdout();
    ASSERT_GT(world.bound, 0) << "not all 20 taken under the engine's bound";
    EXPECT_GT(world.taken, 0);
    EXPECT_LE(world.held, world.bound) << world.taken << " of 20 taken, each holding " << world.whole / 20;
  }
}

// What the world's count asked at most as it loaded, its entries in order:
// what those before an entry hold and all the entry's load builds.
int64_t WorldCountedPeak(const FixedGlZuvazede3Z& scene, const ObjectSlot& slot) {
  int64_t held = 0;
  int64_t peak = 0;
  for (int32_t i = 0; i < slot.textures.count; ++i) {
    const WorldTexture565* texture = scene.WorldTextureOf(slot.textures[i]);
    if (!texture) continue;
    peak = std::max(peak, held + scene.WorldTextureBytes(texture->width, texture->height));
    held += scene.WorldTextureHeldBytes(texture->width, texture->height);
  }
  for (const MeshObjectX& mesh : slot.meshes) {
    if (mesh.frames.count == 0) continue;
    peak = std::max(peak, held + scene.MeshLoadBytes(mesh));
    held += scene.MeshHeldBytes(mesh);
  }
  return peak;
}

// Worlds as a game makes them, at a sixteenth of their size under a
// sixteenth of the bound: twenty text models, still and animated, and up to
// thirty pictures of up to 2048 x 2048 pixels. Each loads whole in a fresh
// process, within what its count asked, which is within the bound.
TEST_F(HandheldWorld, OrdinaryWorldsLoadWhole) {
  constexpr int32_t kScale = 16;
  WriteOrdinaryModels(Path(""), kScale);
  for (const OrdinaryWorld& world : OrdinaryWorlds()) {
    SCOPED_TRACE(world.name);
    WriteOrdinaryWorld(Path(""), world, kScale, [](int32_t w, int32_t h) {
      const std::vector<uint8_t> png = BuildPng(LowBitPng(w, h, PNG_COLOR_TYPE_GRAY));
      return std::string(png.begin(), png.end());
    });
    ClearLog();
    const BoundedScene bound(scene.BuildLimit() / kScale, scene.WorldLimit() / kScale);
    const std::string said = LineFromChild([&] {
      BoundedScene bounded(scene.BuildLimit() / kScale, scene.WorldLimit() / kScale);
      PeakMemory peak;
      if (!peak.Start()) return std::string("no peak");
      bounded.LoadObject(Path(world.name).c_str(), 2);
      const int64_t rise = peak.Rise();
      const ObjectSlot& slot = bounded.slots[2];
      int32_t models = 0;
      int32_t textures = 0;
      for (const MeshObjectX& mesh : slot.meshes) models += mesh.frames.count > 0 ? 1 : 0;
      for (int32_t i = 0; i < slot.textures.count; ++i) textures += slot.textures[i] != 0 ? 1 : 0;
      return "models " + std::to_string(models) + " textures " + std::to_string(textures) + " peak " +
             std::to_string(rise) + " counted " + std::to_string(WorldCountedPeak(bounded, slot));
    });
    int models = -1;
    int textures = -1;
    long long rise = -1;
    long long counted = -1;
    ASSERT_EQ(std::sscanf(said.c_str(), "models %d textures %d peak %lld counted %lld", &models, &textures, &rise,
                          &counted),
              4)
        << said;
    EXPECT_EQ(models, 20);
    EXPECT_EQ(textures, static_cast<int>(world.pictures.size()));
    EXPECT_EQ(LogLines(), std::vector<std::string>{});
    EXPECT_LE(counted, bound.WorldLimit()) << said;
    // Resident memory under the address sanitizer holds its shadow and what
    // it keeps of freed blocks.
    if (!kAddressSanitizer) EXPECT_LE(rise, counted) << said;
  }
}

// A small file naming one large model ten times (400 faces in 88 frames, a
// sixteenth of 1,400 frames, under a sixteenth of the bound) stays within
// the world's bound: it takes the copies the bound holds, each counted, and
// refuses the rest with their lines.
TEST_F(HandheldWorld, AWorldNamingALargeModelTenTimesStaysBounded) {
  constexpr int32_t kScale = 16;
  WriteFile(Path("large.ddd"), SheetTextModel(400, 1400 / kScale));
  WriteFile(Path("tenfold.ddw"), TenOf("objects", "large.ddd"));
  const BoundedScene bound(scene.BuildLimit() / kScale, scene.WorldLimit() / kScale);
  const std::string said = LineFromChild([&] {
    BoundedScene bounded(scene.BuildLimit() / kScale, scene.WorldLimit() / kScale);
    PeakMemory peak;
    if (!peak.Start()) return std::string("no peak");
    bounded.LoadObject(Path("tenfold.ddw").c_str(), 2);
    const int64_t rise = peak.Rise();
    const ObjectSlot& slot = bounded.slots[2];
    int32_t models = 0;
    for (const MeshObjectX& mesh : slot.meshes) models += mesh.frames.count > 0 ? 1 : 0;
    const int64_t one = models > 0 ? bounded.MeshHeldBytes(slot.meshes[0]) : 0;
    const int64_t built = models > 0 ? bounded.MeshLoadBytes(slot.meshes[0]) : 0;
    return "models " + std::to_string(models) + " held " + std::to_string(HandheldWorldHeld(bounded, slot)) + " one " +
           std::to_string(one) + " built " + std::to_string(built) + " peak " + std::to_string(rise) +
           " counted " + std::to_string(WorldCountedPeak(bounded, slot));
  });
  int models = -1;
  long long held = -1, one = -1, built = -1, rise = -1, counted = -1;
  ASSERT_EQ(std::sscanf(said.c_str(), "models %d held %lld one %lld built %lld peak %lld counted %lld", &models,
                        &held, &one, &built, &rise, &counted),
            6)
      << said;
  // As many as leave room for the next one's load, and no more.
  ASSERT_GT(models, 0) << said;
  EXPECT_LT(models, 10) << said;
  EXPECT_EQ(held, models * one) << said;
  EXPECT_LE((models - 1) * one + built, bound.WorldLimit()) << said;
  EXPECT_GT(models * one + built, bound.WorldLimit()) << said;
  if (!kAddressSanitizer) EXPECT_LE(rise, counted) << said;
  std::vector<std::string> refused;
  for (int32_t i = models; i < 10; ++i) refused.insert(refused.end(), {"# malloc error", Path("large.ddd")});
  EXPECT_EQ(LogLines(), refused);
}

}  // namespace
}  // namespace handheld_scene3d_test
