#pragma once
// A draw list: converted vertices and the triangles over them, kept to be
// drawn again without converting anything.

#include <cstdint>

#include "handheld/graphics/fixed_gl/grow_buffer.h"
#include "handheld/graphics/fixed_gl/input_vertex.h"

namespace swr {

struct DrawList {
  GrowBuffer<InputVertex> vertices;
  GrowBuffer<int32_t> indices;  // three a triangle, in drawing order
  // What the vertices carry; set by each DrawArrays recorded into the list.
  int32_t hasTexCoord = 0;
  int32_t hasColor = 0;
  int32_t hasNormal = 0;
  // Deleted: no storage, drawn and recorded into by nobody, its number free
  // for GenLists to hand out again.
  bool deleted = false;
};

}  // namespace swr
