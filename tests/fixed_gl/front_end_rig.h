#pragma once
// What the front-end tests share: the front end started and initialised
// over guarded buffers with its state back at its defaults, a rasterizer
// that records what the pipeline hands it, and input vertices.

#include <cstdint>
#include <initializer_list>
#include <memory>
#include <vector>

#include "handheld/graphics/fixed_gl/geometry_pipeline.h"
#include "handheld/graphics/fixed_gl/gl_context.h"
#include "handheld/graphics/fixed_gl/input_vertex.h"
#include "handheld/graphics/fixed_gl/matrix_operations.h"
#include "swr/rasterizer.h"
#include "swr/vertex.h"
#include "tests/swr/raster_canvas.h"

namespace fixed_gl_test {

inline constexpr int32_t kOne = 0x10000;

// The one context, initialised for a width x height canvas, the whole
// canvas as viewport, identity matrices, nothing bound, no culling, depth
// test off. Each test builds its own, so none sees another's state.
class FrontEndRig {
 public:
  FrontEndRig(int32_t width = 320, int32_t height = 240) : canvas(width, height) {
    swr::StartupFrontEnd();
    swr::InitContext(canvas.state.colorBuffer, canvas.state.depthBuffer, width, height);
    swr::GLContext& c = swr::Context();
    c.stackDepth = 0;
    for (swr::FixedMatrix& m : c.matrixStack) m = swr::IdentityMatrix();
    c.projection = swr::IdentityMatrix();
    c.lighting = 0;
    c.lightDirection[0] = c.lightDirection[1] = c.lightDirection[2] = 0;
    swr::BindTexture(nullptr, 0, 0);
    swr::SetCullFace(0);
    swr::Viewport(0, 0, width, height);
  }

  swr_test::RasterCanvas canvas;
};

// Takes the place of the rasterizer: keeps copies of what it is handed.
class RecordingRasterizer : public swr::IRasterizer {
 public:
  int32_t GetVaryingCount() const override { return varyingCount; }
  void SetClipRect(int32_t, int32_t, int32_t, int32_t) override {}
  void DrawTriangle(const swr::Vertex& a, const swr::Vertex& b, const swr::Vertex& c) override {
    triangles.push_back({a, b, c, {SlotOf(a), SlotOf(b), SlotOf(c)}});
  }
  void DrawLine(const swr::Vertex& a, const swr::Vertex& b) override { lines.push_back({a, b}); }
  void DrawPoint(const swr::Vertex& a) override { points.push_back(a); }

  struct Triangle {
    swr::Vertex a, b, c;
    int32_t slots[3];  // the pipeline slots handed over, when slotBase is set
  };
  struct Line {
    swr::Vertex a, b;
  };
  int32_t SlotOf(const swr::Vertex& v) const {
    return slotBase == nullptr ? -1 : static_cast<int32_t>(&v - slotBase);
  }

  int32_t varyingCount = 0;
  const swr::Vertex* slotBase = nullptr;
  std::vector<Triangle> triangles;
  std::vector<Line> lines;
  std::vector<swr::Vertex> points;
};

// A pipeline of its own over a recording rasterizer, with the identity as
// combined matrix and its vertex array `inputs`.
struct PipelineRig {
  PipelineRig() : pipeline(std::make_unique<swr::GeometryPipeline>(&recorder, &combined, light)) {
    recorder.slotBase = pipeline->slots;
  }
  void SetInputs(std::vector<swr::InputVertex> vertices) {
    inputs = std::move(vertices);
    pipeline->SetArray(0, sizeof(swr::InputVertex), inputs.data());
  }
  // Puts clip-space vertices into slots 0.. and their triangles in the list.
  void Fill(std::initializer_list<swr::Vertex> vertices, std::initializer_list<int32_t> indices) {
    for (const swr::Vertex& v : vertices) *pipeline->AllocVertex() = v;
    for (int32_t i : indices) pipeline->indexList[pipeline->indexCount++] = i;
  }

  RecordingRasterizer recorder;
  swr::FixedMatrix combined = swr::IdentityMatrix();
  int32_t light[3] = {};
  std::vector<swr::InputVertex> inputs;
  std::unique_ptr<swr::GeometryPipeline> pipeline;
};

inline swr::InputVertex Input(int32_t x, int32_t y, int32_t z) {
  swr::InputVertex v{};
  v.x = x;
  v.y = y;
  v.z = z;
  v.r = v.g = v.b = kOne;
  return v;
}

// A clip-space slot (16.16) with varyings.
inline swr::Vertex ClipVertex(int32_t x, int32_t y, int32_t z, int32_t w,
                              std::initializer_list<int32_t> varyings = {}) {
  swr::Vertex v;
  v.x = x;
  v.y = y;
  v.z = static_cast<uint32_t>(z);
  v.w = w;
  int i = 0;
  for (int32_t value : varyings) v.varying[i++] = value;
  return v;
}

}  // namespace fixed_gl_test
