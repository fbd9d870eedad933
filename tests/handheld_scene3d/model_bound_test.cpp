// What the handheld builds for a model against what the engine counts it
// at: every frame's draw list included, a load takes no more than its
// count, and a model counted past the bound is refused before anything is
// built.
#include <malloc.h>

#include <array>
#include <cinttypes>
#include <cstdio>
#include <new>
#include <string>

#include "handheld/graphics/scene3d/fixed_gl_mesh_draw_data.h"
#include "scene3d/packed_model_file.h"
#include "tests/handheld_scene3d/child_line.h"
#include "tests/handheld_scene3d/scene_rig.h"
#include "tests/scene3d/support/address_space_limit.h"
#include "tests/scene3d/support/model_bytes.h"
#include "tests/scene3d/support/peak_memory.h"

namespace handheld_scene3d_test {
namespace {

using ModelBound = SceneRig;

// The model of one triangle in each of many frames: about 20 bytes of
// text a frame.
std::string OneTriangleFrames(int32_t frames) {
  std::string text = "DDDA 1.0 0 1 1 2 3 3 0 0 1 0 2 0 " + std::to_string(frames);
  for (int32_t f = 0; f < frames; ++f) text += " 3 0 0 0 1 0 0 0 1 0";
  return text;
}

TEST_F(ModelBound, AModelOfManySmallFramesTakesNoMoreThanItsCount) {
  // Resident memory under the address sanitizer holds its shadow and what
  // it keeps of freed blocks.
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer keeps freed memory resident";
  constexpr int32_t kFrames = 20000;
  WriteFile(Path("frames.ddd"), OneTriangleFrames(kFrames));
  const std::string said = LineFromChild([&] {
    PeakMemory peak;
    if (!peak.Start()) return std::string("no peak");
    const double loaded = LOADOBJECT(Path("frames.ddd").c_str(), 1);
    const int64_t rise = peak.Rise();
    MeshObjectX& mesh = scene.slots[1].meshes[0];
    const int64_t counted = scene.MeshLoadBytes(mesh);
    const FixedGlMeshDrawData* data = FixedGlMeshDrawData::Current(mesh);
    int32_t whole = 0;
    for (int32_t f = 0; data && f < mesh.frames.count; ++f) {
      whole += swr::Context().drawLists[data->frameLists[f]].vertices.count == 3 ? 1 : 0;
    }
    char line[160];
    std::snprintf(line, sizeof line, "loaded %g, %d lists whole, peak %" PRId64 " of %" PRId64, loaded, whole, rise,
                  counted);
    return std::string(line);
  });
  long long rise = -1, counted = -1;
  double loaded = 0;
  int whole = 0;
  ASSERT_EQ(std::sscanf(said.c_str(), "loaded %lf, %d lists whole, peak %lld of %lld", &loaded, &whole, &rise,
                        &counted),
            4)
      << said;
  EXPECT_EQ(loaded, 1.0) << said;
  EXPECT_EQ(whole, kFrames) << said;
  EXPECT_LE(rise, counted) << said;
  EXPECT_EQ(LogLines(), std::vector<std::string>{});

  // The same triangle in 500,000 frames, 10 MB of text, is counted past the
  // bound and refused once read, before anything is built.
  WriteFile(Path("more.ddd"), OneTriangleFrames(500000));
  const std::string refused = LineFromChild([&] {
    const double answer = LOADOBJECT(Path("more.ddd").c_str(), 2);
    return "answer " + std::to_string(answer) + " loaded " + std::to_string(scene.slots[2].loaded);
  });
  EXPECT_EQ(refused, "answer 0.000000 loaded 0");
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"# malloc error", Path("more.ddd")}));
}

// The largest text model, from which the bound is defined: 2^20 records,
// one fan of 2^20 - 1 corners over three vertices. It loads here with every
// list, within what it is counted at, which is within the bound.
TEST_F(ModelBound, TheLargestTextModelLoads) {
  constexpr int32_t kCorners = (1 << 20) - 1;
  std::string text = "DDDA 1.0 0 1 1 1 1 " + std::to_string(kCorners);
  text.reserve(static_cast<size_t>(kCorners) * 4 + 64);
  for (int32_t i = 0; i < kCorners; ++i) text += i % 3 == 0 ? " 0 0" : i % 3 == 1 ? " 1 0" : " 2 0";
  text += " 1 3 0 0 0 1 0 0 0 1 0";
  WriteFile(Path("fan.ddd"), text);
  const std::string said = LineFromChild([&] {
    PeakMemory peak;
    if (!peak.Start()) return std::string("no peak");
    const double loaded = LOADOBJECT(Path("fan.ddd").c_str(), 1);
    const int64_t rise = peak.Rise();
    if (loaded != 1.0) return std::string("not loaded");
    MeshObjectX& mesh = scene.slots[1].meshes[0];
    const FixedGlMeshDrawData* data = FixedGlMeshDrawData::Current(mesh);
    const int32_t listed = data ? swr::Context().drawLists[data->frameLists[0]].vertices.count : -1;
    char line[160];
    std::snprintf(line, sizeof line, "triangles %d listed %d peak %" PRId64 " of %" PRId64,
                  mesh.frames[0].triangles.count / 3, listed / 3, rise, scene.MeshLoadBytes(mesh));
    return std::string(line);
  });
  int triangles = -1, listed = -1;
  long long rise = -1, counted = -1;
  ASSERT_EQ(std::sscanf(said.c_str(), "triangles %d listed %d peak %lld of %lld", &triangles, &listed, &rise,
                        &counted),
            4)
      << said;
  EXPECT_EQ(triangles, kCorners - 2);
  EXPECT_EQ(listed, kCorners - 2);
  EXPECT_LE(counted, scene.BuildLimit());
  // Resident memory under the address sanitizer holds its shadow and what
  // it keeps of freed blocks.
  if (!kAddressSanitizer) EXPECT_LE(rise, counted) << said;
  EXPECT_EQ(LogLines(), std::vector<std::string>{});
}

// A packed fan of 1.3 million triangles, 6.5 MB: the desktop's count of
// it (about 350 MB) is within the bound, the handheld's, with a draw list
// of 48 bytes a corner and the floats it is compiled from, is not. It is
// refused once its records are read, before a triangle is built.
TEST_F(ModelBound, APackedModelPastTheHandheldsBoundIsRefusedBeforeItsTrianglesAreBuilt) {
  if (kAddressSanitizer) GTEST_SKIP() << "the address sanitizer keeps freed memory resident";
  constexpr int32_t kCorners = 1300000;
  PackedModelBytes fan;
  fan.colours = {-3, 0xFFFFFF};
  fan.frames.emplace_back();
  std::vector<std::array<uint8_t, 5>>& records = fan.frames[0].records;
  records.push_back({0, 0, 0, 0, 0});
  for (int32_t k = 0; k < kCorners; ++k) {
    records.push_back({static_cast<uint8_t>(k), static_cast<uint8_t>(k >> 8), static_cast<uint8_t>(k >> 16), 5, 1});
  }
  WriteFile(Path("fan.ddd"), fan.Bytes());
  {
    MeshObjectX read;
    ASSERT_TRUE(ReadDddFile(read, Path("fan.ddd").c_str(), false));
    EXPECT_LE(ModelBuildBytes(ReadMeshShape(read), DrawDataBytes{}), kModelBuildLimit);
    EXPECT_GT(scene.MeshLoadBytes(read), scene.BuildLimit());
  }
  const std::string said = LineFromChild([&] {
    PeakMemory peak;
    if (!peak.Start()) return std::string("no peak");
    const double loaded = LOADOBJECT(Path("fan.ddd").c_str(), 1);
    return "loaded " + std::to_string(loaded) + " peak " + std::to_string(peak.Rise()) + " frames " +
           std::to_string(scene.slots[1].meshes.count > 0 ? scene.slots[1].meshes[0].frames.count : -1);
  });
  long long rise = -1;
  double loaded = -1;
  int frames = -1;
  ASSERT_EQ(std::sscanf(said.c_str(), "loaded %lf peak %lld frames %d", &loaded, &rise, &frames), 3) << said;
  EXPECT_EQ(loaded, 0.0) << said;
  EXPECT_EQ(frames, 0) << said;
  EXPECT_LE(rise, int64_t{16} << 20) << said;  // its records and the file's blocks
  EXPECT_EQ(LogLines(), (std::vector<std::string>{"# malloc error", Path("fan.ddd")}));
}

// Under an address-space cap that lets the load build some of what it
// needs, it either builds every frame and its list or fails with the
// model's line, nothing of it left.
TEST_F(ModelBound, AListThatCannotBeBuiltFailsTheLoad) {
  if (kAddressSanitizer) GTEST_SKIP() << "no address space limit under the address sanitizer";
  constexpr int32_t kFrames = 20000;
  WriteFile(Path("frames.ddd"), OneTriangleFrames(kFrames));
  int32_t failed = 0;
  int32_t loaded = 0;
  for (int32_t megabytes = 2; megabytes <= 40; megabytes += 2) {
    SCOPED_TRACE(megabytes);
    ClearLog();
    const std::string said = LineFromChild([&] {
      // Memory the heap holds free already is had without growing the
      // address space: the cap leaves room for the rest.
      malloc_trim(0);
      AddressSpaceCap cap((int64_t{megabytes} << 20) - static_cast<int64_t>(mallinfo2().fordblks));
      // An emulator may take the cap and keep none.
      const size_t past = (static_cast<size_t>(megabytes) + 64) << 20;
      char* beyond = cap.Capped() ? new (std::nothrow) char[past] : nullptr;
      if (!cap.Capped() || beyond) {
        delete[] beyond;
        return std::string("no cap");
      }
      const double answer = LOADOBJECT(Path("frames.ddd").c_str(), 1);
      cap.Lift();
      ObjectSlot& slot = scene.slots[1];
      MeshObjectX* mesh = slot.meshes.count > 0 ? &slot.meshes[0] : nullptr;
      const FixedGlMeshDrawData* data = mesh ? FixedGlMeshDrawData::Current(*mesh) : nullptr;
      int32_t whole = 0;
      for (int32_t f = 0; data && f < mesh->frames.count; ++f) {
        whole += swr::Context().drawLists[data->frameLists[f]].vertices.count == 3 ? 1 : 0;
      }
      return "answer " + std::to_string(answer) + " loaded " + std::to_string(slot.loaded) + " frames " +
             std::to_string(mesh ? mesh->frames.count : -1) + " whole " + std::to_string(whole);
    });
    if (said == "no cap") GTEST_SKIP() << "no address space limit";
    if (said == "answer 1.000000 loaded 1 frames 20000 whole 20000") {
      ++loaded;
      EXPECT_EQ(LogLines(), std::vector<std::string>{});
    } else {
      ++failed;
      EXPECT_EQ(said, "answer 0.000000 loaded 0 frames 0 whole 0");
      EXPECT_EQ(LogLines(), (std::vector<std::string>{"# malloc error", Path("frames.ddd")}));
    }
  }
  EXPECT_GT(failed, 0);
  EXPECT_GT(loaded, 0);
}

}  // namespace
}  // namespace handheld_scene3d_test
