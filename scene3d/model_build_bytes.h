#pragma once
// What loading a model builds, in bytes, as the engine counts it against
// the bound of a model and of a world: its frames and their packed
// records, the records the text form unpacks while it reads, the
// triangles, and what the back end makes to draw them. A load is counted
// at everything it builds, also what it frees again on the way, so what it
// holds at once stays below its count; what the model holds once loaded is
// that less what the load freed (the unpacked records, and the floats a
// back end compiles the largest frame from).

#include <cstdint>

#include "scene3d/mesh_object_x.h"

// What the allocator keeps beside each block it hands out, counted with it.
inline constexpr int64_t kBlockBytes = 16;

// What a back end makes to draw a mesh beside the engine's own records.
struct DrawDataBytes {
  int64_t perMesh = 0;
  int64_t perFrame = 0;
  int64_t perCorner = 0;  // for each triangle corner, kept
  // For each corner of the largest frame, held while the mesh is built.
  int64_t perLargestFrameCorner = 0;
};

// A model as its load builds it; records and triangles are those of all
// its frames together.
struct ModelShape {
  int64_t frames = 0;
  int64_t records = 0;
  int64_t triangles = 0;
  int64_t largestFrameTriangles = 0;
  int64_t tableEntries = 0;     // colours and texture coordinates, four bytes each
  bool unpacksRecords = false;  // the text form: every record unpacked as it is read
};

namespace model_build_detail {

// total + count * each, INT64_MAX when that does not fit (counts and sizes
// are not negative).
constexpr int64_t AddProduct(int64_t total, int64_t count, int64_t each) {
  if (total == INT64_MAX || (each > 0 && count > (INT64_MAX - total) / each)) return INT64_MAX;
  return total + count * each;
}

}  // namespace model_build_detail

// What the model holds once loaded, INT64_MAX when more than that. A frame
// keeps its record and two blocks (its packed records, its triangles with
// room for two corners of an unfinished one).
constexpr int64_t ModelHeldBytes(const ModelShape& shape, const DrawDataBytes& drawData) {
  using model_build_detail::AddProduct;
  constexpr int64_t kVertex = sizeof(MeshVertex);
  const int64_t frame = int64_t{sizeof(MeshFrame)} + 2 * kBlockBytes + 2 * kVertex + drawData.perFrame;
  int64_t bytes = int64_t{sizeof(MeshObjectX)} + 4 * kBlockBytes + drawData.perMesh;
  bytes = AddProduct(bytes, shape.tableEntries, 4);
  bytes = AddProduct(bytes, shape.frames, frame);
  bytes = AddProduct(bytes, shape.records, int64_t{sizeof(PackedVertex)});
  return AddProduct(bytes, shape.triangles, 3 * (kVertex + drawData.perCorner));
}

// What the load builds beside what the model holds and frees before it
// ends: read from text, every record unpacked and a block a frame for
// them; the floats the back end compiles the largest frame from.
constexpr int64_t ModelPassingBytes(const ModelShape& shape, const DrawDataBytes& drawData) {
  using model_build_detail::AddProduct;
  int64_t bytes = 0;
  if (shape.unpacksRecords) {
    bytes = AddProduct(bytes, shape.frames, kBlockBytes);
    bytes = AddProduct(bytes, shape.records, int64_t{sizeof(MeshVertex)});
  }
  return AddProduct(bytes, shape.largestFrameTriangles, 3 * drawData.perLargestFrameCorner);
}

// Everything the load builds: what the model holds and what passes, INT64_MAX
// when more than that.
constexpr int64_t ModelBuildBytes(const ModelShape& shape, const DrawDataBytes& drawData) {
  return model_build_detail::AddProduct(ModelHeldBytes(shape, drawData), 1,
                                        ModelPassingBytes(shape, drawData));
}

// What loading the read mesh builds: its frames, packed records, the
// triangles they make and its tables, and the unpacked records of a mesh
// read from text (normalsFinal 0, as ReadDddFile leaves it).
ModelShape ReadMeshShape(const MeshObject& mesh);

// The largest text model: one frame of 2^20 records, each making a
// triangle, with its 256 colours and its texture coordinates.
inline constexpr int64_t kLargestModelRecords = int64_t{1} << 20;
inline constexpr ModelShape kLargestModel{1,
                                          kLargestModelRecords,
                                          kLargestModelRecords,
                                          kLargestModelRecords,
                                          kMaxColourEntries + 2 * kLargestModelRecords,
                                          true};

// The most a model may build with nothing made to draw it, and what the
// text reader checks before it builds anything: what the largest model
// builds, about 385 MB. A back end's own bound adds what it makes to draw
// that model.
inline constexpr int64_t kModelBuildLimit = ModelBuildBytes(kLargestModel, DrawDataBytes{});
