#pragma once
// The geometry pipeline between the front end and the rasterizer. A vertex
// processor, chosen per draw, shades the vertices a primitive uses into the
// pipeline's slots (clip space plus the kind's varyings) and appends their
// slot numbers; at a threshold and at the end of every draw call the batch
// is flushed: clipped against the clip volume, projected to the screen (28.4
// x and y, screen depth), culled by winding and handed to the rasterizer.
// Nothing is allocated: the slots and the index list are fixed.

#include <cstdint>

#include "handheld/graphics/fixed_gl/fixed_matrix.h"
#include "swr/rasterizer.h"
#include "swr/shader_kind.h"
#include "swr/vertex.h"

namespace swr {

// A vertex array: element k is at data + k * stride (bytes).
struct ArrayDescriptor {
  int32_t stride = 0;
  const void* data = nullptr;
};

class GeometryPipeline;

// Shades the vertices of `count` indices into the pipeline and flushes it.
using VertexProcessor = void (*)(GeometryPipeline& pipeline, int32_t count, const int32_t* indices);

enum PrimitiveMode : int32_t { kTriangleMode = 0, kLineMode = 1, kPointMode = 2 };

class GeometryPipeline {
 public:
  static constexpr int32_t kSlotCapacity = 480;
  // Flush thresholds in index entries: 32 primitives of each mode.
  static constexpr int32_t kTriangleThreshold = 96;
  static constexpr int32_t kLineThreshold = 64;
  static constexpr int32_t kPointThreshold = 32;
  // A clipped triangle is a fan of at most 13 triangles (3 vertices, 2 more
  // for each of the six planes), 12 of them appended to the list.
  static constexpr int32_t kMaxFanEntries = 36;
  static constexpr int32_t kIndexCapacity = kTriangleThreshold * (1 + kMaxFanEntries / 3);

  // The rasterizer receives what survives; `combined` (projection times
  // model-view) and `lightDirection` (three 16.16 values) are read by the
  // vertex processors at every vertex. None is owned.
  GeometryPipeline(IRasterizer* rasterizer, const FixedMatrix* combined,
                   const int32_t* lightDirection);

  void Begin() {}
  // Screen depth of near and far: centre (near + far) / 2, half range
  // (far - near) / 2.
  void SetDepthRange(int32_t nearDepth, int32_t farDepth);
  // Centre and half extents in pixels; an odd size loses its last column
  // or row.
  void SetViewport(int32_t x, int32_t y, int32_t width, int32_t height);
  // Descriptors 0 to 7; others are ignored.
  void SetArray(int32_t index, int32_t stride, const void* data);
  // 0 culls nothing, 1 triangles counter-clockwise as seen on the screen
  // (as they run in clip space, y up), 2 clockwise and degenerate ones.
  void SetCullMode(int32_t mode) { cullMode = mode; }
  // The vertex processor of a shading kind.
  void UseShader(ShaderKind kind);
  void UseShaderPlain() { UseShader(ShaderKind::Plain); }
  void UseShaderLit() { UseShader(ShaderKind::Lit); }
  void UseShaderColor() { UseShader(ShaderKind::Color); }
  void UseShaderColorLit() { UseShader(ShaderKind::ColorLit); }
  void UseShaderTex() { UseShader(ShaderKind::Tex); }
  void UseShaderTexLit() { UseShader(ShaderKind::TexLit); }
  void UseShaderTexColor() { UseShader(ShaderKind::TexColor); }
  void UseShaderTexColorLit() { UseShader(ShaderKind::TexColorLit); }

  // Set the primitive mode and run the vertex processor, if there is one,
  // on `count` positions in the vertex arrays.
  void DrawTriangles(int32_t count, const int32_t* indices);
  void DrawLines(int32_t count, const int32_t* indices);
  void DrawPoints(int32_t count, const int32_t* indices);

  // For the vertex processors: the next free slot, counted as used.
  Vertex* AllocVertex() { return &slots[slotCount++]; }
  // Appends a slot number; true when that reached the mode's threshold and
  // the batch was flushed (every slot number of it is then void).
  bool AddIndex(int32_t slot);
  // Flushes the batch by the primitive mode.
  void Flush();

  void FlushTriangles();
  void FlushLines();
  void FlushPoints();
  // Clip the whole batch in place; dropped primitives become -1 entries.
  void ClipTriangles();
  void ClipLines();
  void ClipPoints();
  // A new slot a + t (b - a) for t in 8.24, over position and the
  // rasterizer's varying count.
  void InterpolateVertex(int32_t t, int32_t a, int32_t b);
  // Projects each slot a surviving primitive uses, once.
  void ProjectVertices();

  ArrayDescriptor arrays[8];
  VertexProcessor vertexProcessor = nullptr;
  int32_t primitiveMode = kTriangleMode;
  Vertex slots[kSlotCapacity];
  int32_t slotCount = 0;
  int32_t indexList[kIndexCapacity] = {};
  int32_t indexCount = 0;
  int32_t centreX = 0;  // 16.16 pixels
  int32_t centreY = 0;
  int32_t halfWidth = 0;  // whole pixels
  int32_t halfHeight = 0;
  int32_t depthHalfRange = 0x1FFFFFFF;
  int32_t depthCentre = 0x1FFFFFFF;
  int32_t cullMode = 2;
  IRasterizer* rasterizer;
  const FixedMatrix* combined;
  const int32_t* lightDirection;
};

}  // namespace swr
