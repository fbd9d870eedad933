#pragma once
// The handheld back end over a guarded 320 x 240 canvas: the front end
// started on it, a renderer that records what it is asked (viewport
// 320 x 240), and the engine in the engine settings for the commands.

#include <gtest/gtest.h>

#include <cstdint>
#include <initializer_list>
#include <vector>

#include "core/engine_clock.h"
#include "core/engine_settings.h"
#include "handheld/graphics/fixed_gl/gl_context.h"
#include "handheld/graphics/scene3d/fixed_gl_zuvazede3z.h"
#include "scene3d/object_commands.h"
#include "scene3d/scene3d_commands.h"
#include "scene3d/transform_commands.h"
#include "tests/renderer/recording_renderer.h"
#include "tests/scene3d/support/scene_test_folder.h"
#include "tests/swr/raster_canvas.h"

namespace handheld_scene3d_test {

inline constexpr uint16_t kBlack = 0;
inline constexpr uint16_t kRed565 = 0xF800;
inline constexpr uint16_t kGreen565 = 0x07E0;
inline constexpr uint16_t kWhite565 = 0xFFFF;

// No frame is ever waited for here.
class StillClock : public EngineClock {
 public:
  uint64_t CounterFrequency() override { return 0; }
  uint64_t ReadCounter() override { return 0; }
  uint32_t ReadMilliseconds() override { return 0; }
  void Sleep(uint32_t) override {}
  void Spin(double) override {}
};

struct Point3 {
  float x, y, z;
};

class SceneRig : public SceneTestFolder {
 protected:
  void SetUp() override {
    SceneTestFolder::SetUp();
    swr::StartupFrontEnd();
    swr::InitContext(canvas.state.colorBuffer, canvas.state.depthBuffer, 320, 240);
    swr::Viewport(0, 0, 320, 240);
    renderer.viewportWidth = 320;
    renderer.viewportHeight = 240;
    engineSettings.renderer = &renderer;
    engineSettings.scene3d = &scene;
    Init3DCommandState();
  }
  void TearDown() override {
    engineSettings.scene3d = nullptr;
    engineSettings.renderer = nullptr;
    SceneTestFolder::TearDown();
  }

  // Object n: a strip quad from (x0, y0) to (x1, y1) at depth z, one colour.
  static void BuildQuad(int32_t n, float x0, float y0, float x1, float y1, float z, uint32_t colour) {
    BEGINOBJECT(n);
    for (Point3 p : {Point3{x0, y0, z}, Point3{x1, y0, z}, Point3{x0, y1, z}, Point3{x1, y1, z}}) {
      ADDOBJECTVERTEX(p.x, p.y, p.z, p.x > x0 ? 1 : 0, p.y > y0 ? 1 : 0, colour);
    }
    ENDOBJECT();
  }

  // A frame of the triangles' corners, every vertex of the given colour.
  static void AddFrame(MeshObjectX& mesh, const std::vector<Point3>& corners, float r = 1, float g = 1,
                       float b = 1) {
    GrowFrameArray(mesh.frames, mesh.frames.count + 1);
    GrowArray<MeshVertex>& triangles = mesh.frames[mesh.frames.count++].triangles;
    triangles.Ensure(static_cast<int32_t>(corners.size()));
    for (const Point3& p : corners) {
      MeshVertex v{};
      v.x = p.x;
      v.y = p.y;
      v.z = p.z;
      v.nz = 1;
      v.r = r;
      v.g = g;
      v.b = b;
      triangles.items[triangles.count++] = v;
    }
  }

  // Two triangles covering the square of side 2s around (x, y) at depth z.
  static std::vector<Point3> Square(float x, float y, float z, float s = 1) {
    return {{x - s, y - s, z}, {x + s, y - s, z}, {x + s, y + s, z},
            {x - s, y - s, z}, {x + s, y + s, z}, {x - s, y + s, z}};
  }

  int32_t ListCount() const { return swr::Context().drawLists.count; }

  swr_test::RasterCanvas canvas{320, 240};
  StillClock clock;
  RecordingRenderer renderer{clock};
  FixedGlZuvazede3Z scene{&renderer};
};

}  // namespace handheld_scene3d_test
