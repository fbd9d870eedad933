#include "handheld/graphics/scene3d/fixed_gl_mesh_draw_data.h"

#include <memory>
#include <new>

#include "handheld/graphics/fixed_gl/draw_lists.h"
#include "handheld/graphics/fixed_gl/gl_context.h"

namespace {

// Room for the largest frame: later frames of a built object may have more
// triangles than frame 0.
int32_t LargestFrame(const MeshObjectX& mesh) {
  int32_t largest = 0;
  for (const MeshFrame& frame : mesh.frames) {
    if (frame.triangles.count > largest) largest = frame.triangles.count;
  }
  return largest;
}

// x, y, z, normal, u, v, r, g, b, 1; true when a colour is not white (a NaN
// counts as one).
bool FillFrameVertices(const MeshFrame& frame, float* out) {
  bool coloured = false;
  for (const MeshVertex& v : frame.triangles) {
    const float values[kCompiledFloatsPerVertex] = {v.x, v.y, v.z, v.nx, v.ny, v.nz, v.u, v.v, v.r, v.g, v.b, 1.0f};
    for (float value : values) *out++ = value;
    coloured = coloured || !(v.r == 1.0f && v.g == 1.0f && v.b == 1.0f);
  }
  return coloured;
}

// The last owner deletes the lists; those of an earlier front-end
// generation were freed with it, and their numbers may name other lists now.
void LetGoOfLists(SharedFrameLists* lists) {
  if (!lists || --lists->owners > 0) return;
  if (swr::ContextStarted() && swr::Context().listGeneration == lists->generation) {
    swr::DeleteLists(lists->first, lists->count);
  }
  delete lists;
}

}  // namespace

FixedGlMeshDrawData::~FixedGlMeshDrawData() { LetGoOfLists(lists); }

MeshDrawData* FixedGlMeshDrawData::Clone() const {
  auto* copy = new (std::nothrow) FixedGlMeshDrawData;
  if (!copy) return nullptr;
  if (!ReserveExactly(copy->frameLists, frameLists.count)) {
    delete copy;
    return nullptr;
  }
  for (int32_t i = 0; i < frameLists.count; ++i) copy->frameLists.items[i] = frameLists.items[i];
  copy->frameLists.count = frameLists.count;
  copy->buildCount = buildCount;
  copy->lists = lists;
  if (lists) ++lists->owners;
  return copy;
}

FixedGlMeshDrawData* FixedGlMeshDrawData::Current(MeshObjectX& mesh) {
  // Only this back end hangs draw data on the meshes of its engine.
  auto* data = static_cast<FixedGlMeshDrawData*>(mesh.drawData);
  if (!data || data->buildCount != mesh.buildCount || data->frameLists.count != mesh.frames.count) return nullptr;
  if (!data->lists || data->lists->generation != swr::Context().listGeneration) return nullptr;
  return data;
}

FixedGlMeshDrawData* CompileFrameLists(MeshObjectX& mesh) {
  delete mesh.drawData;
  mesh.drawData = nullptr;
  const int32_t frames = mesh.frames.count;
  if (frames <= 0) return nullptr;
  std::unique_ptr<FixedGlMeshDrawData> data(new (std::nothrow) FixedGlMeshDrawData);
  if (!data || !ReserveExactly(data->frameLists, frames)) return nullptr;
  const int32_t largest = LargestFrame(mesh);
  std::unique_ptr<float[]> scratch;
  if (largest > 0) {
    scratch.reset(new (std::nothrow) float[static_cast<size_t>(largest) * kCompiledFloatsPerVertex]);
    if (!scratch) return nullptr;
  }
  data->lists = new (std::nothrow) SharedFrameLists;
  if (!data->lists) return nullptr;
  const int32_t first = swr::GenLists(frames);
  if (first < 0) return nullptr;
  *data->lists = {1, first, frames, swr::Context().listGeneration};
  for (int32_t i = 0; i < frames; ++i) {
    const MeshFrame& frame = mesh.frames[i];
    data->frameLists.items[i] = first + i;
    swr::NewList(first + i);
    const bool coloured = FillFrameVertices(frame, scratch.get());
    swr::DrawArrays(swr::kTriangles, frame.triangles.count, scratch.get(), 1, 1, 1, coloured ? 1 : 0, 1);
    swr::EndList();
    // A list that could not hold its frame fails the build: no frame of a
    // built mesh draws nothing. The lists made so far go with the data.
    if (swr::ListVertexCount(first + i) != frame.triangles.count) return nullptr;
  }
  data->frameLists.count = frames;
  data->buildCount = mesh.buildCount;
  mesh.drawData = data.release();
  return static_cast<FixedGlMeshDrawData*>(mesh.drawData);
}
