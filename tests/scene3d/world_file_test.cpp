#include <gtest/gtest.h>

#include <filesystem>

#include "core/engine_settings.h"
#include "core/number_array.h"
#include "core/pakette_archive.h"
#include "scene3d/model_build_bytes.h"
#include "scene3d/packed_model_file.h"
#include "scene3d/text_model_file.h"
#include "scene3d/object_commands.h"
#include "scene3d/scene3d_commands.h"
#include "tests/image/support/bmp_builder.h"
#include "tests/scene3d/support/model_bytes.h"
#include "tests/scene3d/support/ordinary_world.h"
#include "tests/scene3d/support/recording_scene.h"
#include "tests/scene3d/support/scene_test_folder.h"
#include "tests/scene3d/support/world_heap.h"
#include "tests/support/pakette_builder.h"

namespace {

// A packed model of n list triangles, vertex k at (k, k % 3, 0).
std::string TriangleModel(int32_t n) {
  PackedModelBytes model;
  model.colours = {-1, 0xFFFFFF};
  PackedFrameBytes frame;
  frame.records.push_back({0, 0, 0, 0, 0});
  for (int32_t k = 0; k < 3 * n; ++k) frame.records.push_back({uint8_t(k), uint8_t(k % 3), 0, 5, 1});
  model.frames.push_back(frame);
  model.pairs.resize(frame.records.size(), {0.5f, 0.5f});
  return model.Bytes();
}

std::string Bmp(int32_t width, int32_t height, Rgb colour) {
  BmpPicture picture;
  picture.width = width;
  picture.height = height;
  picture.colours.assign(size_t(width * height), colour);
  const std::vector<uint8_t> bytes = BuildBmp(picture);
  return std::string(bytes.begin(), bytes.end());
}

class WorldFile : public SceneTestFolder {
 protected:
  void SetUp() override {
    SceneTestFolder::SetUp();
    engineSettings.scene3d = &scene;
  }
  void TearDown() override {
    engineSettings.scene3d = nullptr;
    SceneTestFolder::TearDown();
  }

  const ObjectSlot& Slot(int32_t n) const { return scene.slots[n]; }

  RecordingScene scene;
};

TEST_F(WorldFile, ModelsAndImagesComeFromTheWorldsFolder) {
  std::filesystem::create_directory(Path("worlds"));
  WriteFile(Path("worlds/castle.ddw"),
            ";DDW castle\r\n[textures]\r\ncount=2\r\n1=stone.bmp\r\n2=moss.bmp\r\n"
            "[objects]\r\ncount=3\r\n1=keep.ddd\r\n2=gone.ddd\r\n3=tower.ddd\r\n1ta=2\r\n3ta=1\r\n3tb=5\r\n");
  WriteFile(Path("worlds/stone.bmp"), Bmp(4, 2, {10, 20, 30}));
  WriteFile(Path("worlds/moss.bmp"), Bmp(2, 2, {0, 200, 0}));
  WriteFile(Path("stone.bmp"), Bmp(8, 8, {1, 1, 1}));
  WriteFile(Path("worlds/keep.ddd"), TriangleModel(12));
  WriteFile(Path("worlds/tower.ddd"), TriangleModel(30));

  EXPECT_EQ(LOADOBJECT("worlds/castle.ddw", 7), 1.0);
  const ObjectSlot& slot = Slot(7);
  EXPECT_EQ(slot.loaded, 1);
  EXPECT_EQ(slot.isWorld, 1);
  ASSERT_EQ(scene.made.size(), 2u);
  EXPECT_EQ(scene.made[0].width, 4);  // worlds/stone.bmp, not ./stone.bmp
  EXPECT_EQ(scene.made[0].firstPixel, 0xFF1E140Au);
  ASSERT_EQ(slot.textures.count, 2);
  EXPECT_EQ(slot.textures[0], scene.made[0].name);
  ASSERT_EQ(slot.meshes.count, 3);
  EXPECT_EQ(slot.meshes[0].frames[0].triangles.count, 36);
  EXPECT_EQ(slot.meshes[1].frames.count, 0);  // the missing model keeps its place
  EXPECT_EQ(slot.meshes[2].frames[0].triangles.count, 90);
  EXPECT_EQ(slot.meshes[0].textureA, 1);
  EXPECT_EQ(slot.meshes[0].textureB, 0);  // no key: the first image
  EXPECT_EQ(slot.meshes[2].textureA, 0);
  EXPECT_EQ(slot.meshes[2].textureB, -1);  // 5 of 2 images: none
  EXPECT_GT(slot.meshes[2].frames[0].radius, 0.0f);

  EXPECT_EQ(OBJECTTRIANGLECOUNT(7), 42.0);
  NumberArray corners;
  GETOBJECTTRIANGLE(7, 0, 12, corners);  // the first triangle of the third mesh
  EXPECT_EQ(corners.size[0], 3);
  EXPECT_EQ(corners.size[1], 9);
  EXPECT_EQ(corners.At(1, 0), 1.0);
  EXPECT_EQ(corners.At(1, 1), 1.0);
  EXPECT_EQ(corners.At(1, 3), 0.5);
  EXPECT_EQ(corners.At(1, 4), -0.5);
  EXPECT_EQ(corners.At(1, 5), double(0xFFFFFF));
  EXPECT_FLOAT_EQ(float(corners.At(1, 8)), 1.0f);  // normal entry 5, +z
  GETOBJECTTRIANGLE(7, 0, 42, corners);
  EXPECT_EQ(corners.At(1, 0), 0.0);
  GETOBJECTTRIANGLE(7, 0, -1, corners);  // a negative number is one past the last
  EXPECT_EQ(corners.At(1, 0), 0.0);
  GETOBJECTTRIANGLE(7, 1, 0, corners);  // no mesh has frame 1
  EXPECT_EQ(corners.At(1, 0), 0.0);

  // The same file one folder up reads ./stone.bmp.
  std::filesystem::copy_file(Path("worlds/castle.ddw"), Path("castle.ddw"));
  EXPECT_EQ(LOADOBJECT("castle.ddw", 8), 1.0);
  EXPECT_EQ(scene.made.back().width, 8);
  EXPECT_EQ(Slot(8).meshes[0].frames.count, 0);
}

TEST_F(WorldFile, NamesAndNumbersReadAsTheDocumentGivesThem) {
  WriteFile(Path("a.ddd"), TriangleModel(1));
  WriteFile(Path("w.ddw"),
            ";DDW\r\n[TEXTURES]\r\nCount=3.7\r\n1=x.bmp\r\n2=x.bmp\r\n3=x.bmp\r\n"
            "[objects]\r\ncount=5\r\n1=a.ddd\r\n2=a.ddd\r\n3=a.ddd\r\n01=b.ddd\r\n"
            "1TA=0\r\n2ta=1\r\n3ta=-1\r\n4ta=-2\r\n");
  WriteFile(Path("x.bmp"), Bmp(2, 2, {0, 0, 0}));
  EXPECT_EQ(LOADOBJECT("w.ddw", 0), 1.0);
  const ObjectSlot& slot = Slot(0);
  EXPECT_EQ(slot.textures.count, 3);  // 3.7 names three
  // Five models asked and nine lines: five places, the fourth and fifth
  // named by nothing ("01" is not "4").
  ASSERT_EQ(slot.meshes.count, 5);
  EXPECT_EQ(slot.meshes[2].frames.count, 1);
  EXPECT_EQ(slot.meshes[3].frames.count, 0);
  EXPECT_EQ(slot.meshes[0].textureA, 0);
  EXPECT_EQ(slot.meshes[1].textureA, 0);
  EXPECT_EQ(slot.meshes[2].textureA, -1);
  EXPECT_EQ(slot.meshes[3].textureA, -2);
}

TEST_F(WorldFile, CountsAreCutToTheLinesOfTheirSection) {
  WriteFile(Path("huge.ddw"), ";DDW\r\n[textures]\r\ncount=2000000000\r\n1=x.bmp\r\n[objects]\r\ncount=1e9\r\n");
  WriteFile(Path("x.bmp"), Bmp(2, 2, {0, 0, 0}));
  EXPECT_EQ(LOADOBJECT("huge.ddw", 1), 1.0);
  EXPECT_EQ(Slot(1).textures.count, 2);
  EXPECT_EQ(scene.made.size(), 1u);
  EXPECT_EQ(Slot(1).meshes.count, 1);
}

TEST_F(WorldFile, EmptyOrBrokenWorldsStillLoad) {
  WriteFile(Path("empty.ddw"), ";DDW");
  EXPECT_EQ(LOADOBJECT("empty.ddw", 2), 1.0);
  EXPECT_EQ(Slot(2).isWorld, 1);
  EXPECT_EQ(Slot(2).meshes.count, 0);
  WriteFile(Path("noobjects.ddw"), ";DDW\r\n[textures]\r\ncount=1\r\n1=none.bmp\r\n");
  EXPECT_EQ(LOADOBJECT("noobjects.ddw", 2), 1.0);
  EXPECT_EQ(Slot(2).textures.count, 1);
  EXPECT_EQ(Slot(2).textures[0], 0u);  // not found: no texture
  EXPECT_TRUE(scene.made.empty());
  // A model that opens but does not read leaves its line in the log.
  WriteFile(Path("bad.ddd"), "not a model");
  WriteFile(Path("bad.ddw"), ";DDW\r\n[objects]\r\ncount=1\r\n1=bad.ddd\r\n");
  EXPECT_EQ(LOADOBJECT("bad.ddw", 2), 1.0);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"# read error", "bad.ddd"}));
}

TEST_F(WorldFile, AWorldFoundOnlyInTheArchiveLoads) {
  WriteFile("media.pkx", PaketteBuilder()
                             .AddFile("arch.ddw", ";DDW\r\n[objects]\r\ncount=1\r\n1=inside.ddd\r\n")
                             .AddFile("inside.ddd", TriangleModel(2))
                             .Build());
  PaketteArchive media;
  std::snprintf(media.archivePath, sizeof media.archivePath, "media.pkx");
  engineSettings.mediaArchive = &media;
  EXPECT_EQ(LOADOBJECT("arch.ddw", 3), 1.0);
  ASSERT_EQ(Slot(3).meshes.count, 1);
  EXPECT_EQ(Slot(3).meshes[0].frames[0].triangles.count, 6);
  media.DeleteLastTempFile();
}

TEST_F(WorldFile, LoadingReplacesTheSlotsContents) {
  WriteFile(Path("w.ddw"), ";DDW\r\n[textures]\r\ncount=1\r\n1=x.bmp\r\n[objects]\r\ncount=2\r\n1=m.ddd\r\n2=m.ddd\r\n");
  WriteFile(Path("x.bmp"), Bmp(2, 2, {0, 0, 0}));
  WriteFile(Path("m.ddd"), TriangleModel(3));
  ASSERT_EQ(LOADOBJECT("w.ddw", 4), 1.0);
  const uint32_t texture = Slot(4).textures[0];
  ASSERT_EQ(LOADOBJECT("m.ddd", 4), 1.0);
  EXPECT_EQ(scene.deleted, std::vector<uint32_t>{texture});
  EXPECT_EQ(Slot(4).isWorld, 0);
  EXPECT_EQ(Slot(4).meshes.count, 1);
  EXPECT_EQ(Slot(4).textures.count, 0);

  // A name found nowhere keeps the object; a file that loads nothing empties it.
  EXPECT_EQ(LOADOBJECT("nowhere.ddd", 4), 0.0);
  EXPECT_EQ(Slot(4).loaded, 1);
  EXPECT_EQ(LOADOBJECT(BasicString(std::string(1100, 'n').c_str()), 4), 0.0);
  EXPECT_EQ(Slot(4).loaded, 1);
  PackedModelBytes empty;
  empty.colours = {-1};
  empty.frames.push_back({});
  WriteFile(Path("empty.ddd"), empty.Bytes());
  EXPECT_EQ(LOADOBJECT("empty.ddd", 4), 0.0);
  EXPECT_EQ(Slot(4).loaded, 0);
  ASSERT_EQ(Slot(4).meshes.count, 1);
  EXPECT_EQ(Slot(4).meshes[0].frames.count, 0);
  EXPECT_EQ(LOADOBJECT("m.ddd", 4096), 0.0);
  EXPECT_EQ(LOADOBJECT("m.ddd", -1), 0.0);
}

TEST_F(WorldFile, SavingAnswersWhatTheWriterDid) {
  WriteFile(Path("m.ddd"), TriangleModel(3));
  ASSERT_EQ(LOADOBJECT("m.ddd", 5), 1.0);
  EXPECT_EQ(SAVEOBJECT("copy.ddd", 5), 1.0);
  EXPECT_EQ(ReadFile(Path("copy.ddd")), ReadFile(Path("m.ddd")));
  EXPECT_EQ(SAVEOBJECT("no/folder/copy.ddd", 5), 0.0);
  EXPECT_EQ(SAVEOBJECT("empty.ddd", 6), 0.0);  // no mesh
  EXPECT_FALSE(Exists(Path("empty.ddd")));
  EXPECT_EQ(SAVEOBJECT("x.ddd", 4096), 0.0);
  // A built object saves too, and loads back.
  BEGINOBJECT(6);
  for (int i = 0; i < 4; ++i) ADDOBJECTVERTEX(i % 2, i / 2, 0, 0, 0, 0x00FF00);
  ENDOBJECT();
  EXPECT_EQ(SAVEOBJECT("built.ddd", 6), 1.0);
  EXPECT_EQ(LOADOBJECT("built.ddd", 9), 1.0);
  EXPECT_EQ(OBJECTTRIANGLECOUNT(9), 2.0);
}

// The recording back end under bounds of a test's choosing.
class BoundedScene : public RecordingScene {
 public:
  int64_t BuildLimit() const override { return limit; }
  int64_t WorldLimit() const override { return worldLimit; }
  int64_t limit = kModelBuildLimit;
  int64_t worldLimit = 0;
};

// What a model of the file holds once loaded alone, and what its load builds.
std::pair<int64_t, int64_t> HeldAndBuilt(const std::string& path) {
  BoundedScene scene;
  if (!scene.LoadObject(path.c_str(), 1)) return {-1, -1};
  const MeshObjectX& mesh = scene.slots[1].meshes[0];
  return {scene.MeshHeldBytes(mesh), scene.MeshLoadBytes(mesh)};
}

// One model named many times: the world counts what the models it took
// hold, and takes the next while what they hold and all its load builds
// (for a text model counted from its text before anything is built) stay
// within the bound. An entry past that is refused, and the world goes on
// without it: a small model after the refused ones loads where it fits.
TEST_F(WorldFile, AWorldNamingOneModelManyTimesHoldsWhatItsBoundHolds) {
  WriteFile(Path("t.ddd"), SheetTextModel(200, 5));
  WriteFile(Path("p.ddd"), ListModel(301, 20).Bytes());
  WriteFile(Path("small.ddd"), TriangleModel(1));
  const auto [textHeld, textBuilt] = HeldAndBuilt(Path("t.ddd"));
  const auto [packedHeld, packedBuilt] = HeldAndBuilt(Path("p.ddd"));
  const auto [smallHeld, smallBuilt] = HeldAndBuilt(Path("small.ddd"));
  TextModel parsed;
  ASSERT_TRUE(ReadDddTextFile(parsed, Path("t.ddd").c_str()));
  const int64_t textCounted = TextModelBuildBytes(parsed);
  // The text model's records unpacked while it loads outweigh what it and
  // the small model keep; a packed model keeps all it builds.
  ASSERT_GE(textCounted, textBuilt);
  ASSERT_GT(textBuilt - textHeld, textHeld + smallBuilt);
  ASSERT_EQ(packedHeld, packedBuilt);
  WriteFile(Path("texts.ddw"), WorldNaming({}, {"t.ddd", "t.ddd", "t.ddd", "t.ddd", "t.ddd", "small.ddd"}));
  WriteFile(Path("packed.ddw"), WorldNaming({}, {"p.ddd", "p.ddd", "p.ddd", "p.ddd", "p.ddd", "small.ddd"}));
  struct Case {
    const char* world;
    const char* model;
    int64_t bound;
    int32_t models;  // taken of the five
    bool small;
  };
  const Case cases[] = {
      {"texts.ddw", "t.ddd", 2 * textHeld + textCounted, 3, true},  // the third exactly at the bound
      {"texts.ddw", "t.ddd", 2 * textHeld + textCounted - 1, 2, true},
      {"texts.ddw", "t.ddd", 4 * textHeld + textCounted, 5, true},
      {"packed.ddw", "p.ddd", 2 * packedHeld + packedBuilt, 3, false},
      {"packed.ddw", "p.ddd", 2 * packedHeld + packedBuilt - 1, 2, true},
      {"packed.ddw", "p.ddd", 3 * packedHeld + smallBuilt, 3, true},  // the small one exactly
      {"packed.ddw", "p.ddd", 3 * packedHeld + smallBuilt - 1, 3, false},
  };
  BoundedScene bounded;
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.world) + " " + std::to_string(c.bound));
    ClearLog();
    bounded.worldLimit = c.bound;
    ASSERT_TRUE(bounded.LoadObject(Path(c.world).c_str(), 2));
    const ObjectSlot& slot = bounded.slots[2];
    ASSERT_EQ(slot.meshes.count, 6);
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(slot.meshes[i].frames.count > 0, i < c.models) << i;
    EXPECT_EQ(slot.meshes[5].frames.count, c.small ? 1 : 0);
    std::vector<std::string> refused;
    for (int32_t i = c.models; i < 5; ++i) refused.insert(refused.end(), {"# malloc error", Path(c.model)});
    if (!c.small) refused.insert(refused.end(), {"# malloc error", Path("small.ddd")});
    EXPECT_EQ(LogLines(), refused);
  }
  // A world's model is a model: past the model bound it is refused, however
  // much room the world has.
  ClearLog();
  bounded.worldLimit = 10 * packedBuilt;
  bounded.limit = packedBuilt - 1;
  ASSERT_TRUE(bounded.LoadObject(Path("packed.ddw").c_str(), 2));
  for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(bounded.slots[2].meshes[i].frames.count, 0) << i;
  EXPECT_EQ(bounded.slots[2].meshes[5].frames.count, 1);
}

// Many big pictures: each is taken while what the world holds, its texture
// and what its load builds beside (the decoded pixels) fit; one past that
// is refused from its header, before it is decoded. The world holds the
// textures, so the models after them take what their pixels needed.
TEST_F(WorldFile, AWorldNamingManyBigPicturesHoldsTheirTextures) {
  WriteFile(Path("big.bmp"), Bmp(64, 32, {9, 9, 9}));
  WriteFile(Path("small.ddd"), TriangleModel(1));
  BoundedScene bounded;
  const int64_t held = bounded.WorldTextureHeldBytes(64, 32);
  const int64_t built = bounded.WorldTextureBytes(64, 32);
  ASSERT_EQ(held, 64 * 32 * 4);  // a texture of 4 bytes a pixel
  ASSERT_EQ(built, 64 * 32 * 12);  // and the picture decoded, its rows and its pixels
  ASSERT_LT(HeldAndBuilt(Path("small.ddd")).second, held);
  WriteFile(Path("w.ddw"), WorldNaming({"big.bmp", "big.bmp", "big.bmp", "big.bmp", "big.bmp"}, {"small.ddd"}));
  struct Case {
    int64_t bound;
    int32_t pictures;  // taken of the five
  };
  for (const Case c : {Case{2 * held + built, 3}, Case{2 * held + built - 1, 2}, Case{4 * held + built, 5},
                       Case{built - 1, 0}}) {
    SCOPED_TRACE(c.bound);
    ClearLog();
    bounded.made.clear();
    bounded.worldLimit = c.bound;
    testing::internal::CaptureStdout();
    ASSERT_TRUE(bounded.LoadObject(Path("w.ddw").c_str(), 2));
    const std::string said = testing::internal::GetCapturedStdout();
    const ObjectSlot& slot = bounded.slots[2];
    ASSERT_EQ(slot.textures.count, 5);
    EXPECT_EQ(bounded.made.size(), static_cast<size_t>(c.pictures));  // none refused was decoded
    for (int32_t i = 0; i < 5; ++i) EXPECT_EQ(slot.textures[i] != 0, i < c.pictures) << i;
    EXPECT_EQ(slot.meshes[0].frames.count, 1);
    std::vector<std::string> refused;
    for (int32_t i = c.pictures; i < 5; ++i) refused.insert(refused.end(), {"# malloc error", Path("big.bmp")});
    EXPECT_EQ(LogLines(), refused);
    const std::string line = "File " + Path("big.bmp") + " is too large: 64 x 32 pixels (no room left for it).\n";
    size_t lines = 0;
    for (size_t at = said.find(line); at != std::string::npos; at = said.find(line, at + 1)) ++lines;
    EXPECT_EQ(lines, static_cast<size_t>(5 - c.pictures)) << said;
  }
}

// What a packed model is counted at comes from every frame: the records
// and triangles of all its frames, the largest frame's triangles, its
// tables; a text model's from its text, before anything is built.
TEST_F(WorldFile, AModelIsCountedFromEveryFrame) {
  WriteFile(Path("p.ddd"), ListModel(301, 20).Bytes());
  MeshObjectX packed;
  ASSERT_TRUE(ReadDddFile(packed, Path("p.ddd").c_str(), false));
  const ModelShape shape = ReadMeshShape(packed);
  EXPECT_EQ(shape.frames, 20);
  EXPECT_EQ(shape.records, 20 * 301);
  EXPECT_EQ(shape.triangles, 20 * 100);
  EXPECT_EQ(shape.largestFrameTriangles, 100);
  EXPECT_EQ(shape.tableEntries, 3 + 2 * 301);
  EXPECT_FALSE(shape.unpacksRecords);

  // Ten frames of 40 faces: 160 records and 40 triangles a frame, at most
  // 256 colours and a pair for each record of a frame.
  const std::string text = SheetTextModel(40, 10);
  WriteFile(Path("t.ddd"), text);
  TextModel parsed;
  ASSERT_TRUE(ReadDddTextFile(parsed, Path("t.ddd").c_str()));
  const ModelShape counted{10, 10 * 160, 10 * 40, 40, 256 + 2 * 160, true};
  EXPECT_EQ(TextModelBuildBytes(parsed), ModelBuildBytes(counted, DrawDataBytes{}));
  // Counted exactly at its bound it loads; a byte less and it is refused
  // before it is built.
  MeshObjectX mesh;
  EXPECT_TRUE(ReadDddFile(mesh, Path("t.ddd").c_str(), false, TextModelBuildBytes(parsed)));
  EXPECT_EQ(mesh.frames.count, 10);
  EXPECT_FALSE(ReadDddFile(mesh, Path("t.ddd").c_str(), false, TextModelBuildBytes(parsed) - 1));
  EXPECT_EQ(mesh.frames.count, 0);
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"# malloc error", Path("t.ddd")}));
}

// What a world holds, measured on the heap apart from the engine's count,
// stays within its bound: twenty copies of a model under a bound that holds
// fifteen and a half of them as measured. A model counted short is taken
// past the bound: a packed model of twenty frames, a text model, and the
// text form's triangle (its colour table once held 512 entries).
TEST_F(WorldFile, WhatAWorldHoldsOnTheHeapStaysWithinItsBound) {
  WriteFile(Path("p.ddd"), ListModel(301, 20).Bytes());
  WriteFile(Path("t.ddd"), SheetTextModel(200, 5));
  WriteFile(Path("triangle.ddd"), "DDDA 1.1 1 0.5 0.5 1 255 0 0 3 0 0 1 0 2 0 1 3 0 0 0 0 0 1 1 0 0 0 0 1 0 1 0 0 0 1");
  BoundedScene bounded;
  for (const char* model : {"p.ddd", "t.ddd", "triangle.ddd"}) {
    SCOPED_TRACE(model);
    WriteFile(Path("w.ddw"), WorldNaming({}, std::vector<std::string>(20, model)));
    const WorldOnTheHeap world = MeasureWorldOnTheHeap(bounded, Path("w.ddw"), 20);
    ASSERT_GT(world.bound, 0) << "not all 20 taken under the engine's bound";
    EXPECT_GT(world.taken, 0);
    EXPECT_LE(world.held, world.bound) << world.taken << " of 20 taken, each holding " << world.whole / 20;
  }
}

TEST(SceneStartUp, CommandStateStartsWithoutTexturesAndSlotsEmpty) {
  EXPECT_EQ(scene3dCommandState.textureA, -1);  // as the program starts
  EXPECT_EQ(scene3dCommandState.textureB, -1);
  EXPECT_EQ(scene3dCommandState.secondTexture, 0);
  scene3dCommandState.textureA = 4;
  USEBUMPTEXTURE(1);
  Init3DCommandState();
  EXPECT_EQ(scene3dCommandState.textureA, -1);
  EXPECT_EQ(scene3dCommandState.secondTexture, 0);

  RecordingScene scene;
  EXPECT_EQ(scene.slots.count, 4096);
  EXPECT_EQ(scene.slots.capacity, 4224);
  EXPECT_EQ(scene.slots[4095].loaded, 0);
  EXPECT_EQ(scene.normalMode, 2);
  EXPECT_EQ(scene.currentLevel, 0);
  engineSettings.scene3d = &scene;
  SETNORMALMODE(5);
  EXPECT_EQ(scene.normalMode, 2);
  SETNORMALMODE(-1);
  EXPECT_EQ(scene.normalMode, -1);
  engineSettings.scene3d = nullptr;
}

}  // namespace
