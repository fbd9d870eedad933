#pragma once
// Draw lists and vertex arrays. Geometry reaches the front end as an array
// of floats given to DrawArrays, which converts it to 16.16 vertices once,
// builds triangles from the primitive mode and draws them at once, or,
// between NewList and EndList, stores them in that list to be drawn again
// with CallLists.

#include <cstdint>

#include "handheld/graphics/fixed_gl/draw_list.h"
#include "handheld/graphics/fixed_gl/gl_context.h"

namespace swr {

// Primitive modes of DrawArrays (the numbers of a fixed-function GL).
inline constexpr int32_t kTriangles = 4;
inline constexpr int32_t kTriangleStrip = 5;
inline constexpr int32_t kTriangleFan = 6;

// Makes n empty lists with consecutive identifiers and returns the first:
// the first run of n deleted lists, else appended (a run of deleted lists
// at the end of the table extended). Identifiers count from 0. -1, with
// nothing made, when the memory cannot be had.
int32_t GenLists(int32_t n);
// Deletes lists list to list + range - 1: their storage is freed and their
// identifiers may be handed out again. Identifiers that name no list are
// passed over.
void DeleteLists(int32_t list, int32_t range);
// Empties the list and records into it; every DrawArrays until EndList
// replaces its whole content.
void NewList(int32_t list);
void EndList();
// The vertices the list holds, -1 when the identifier names no list. A
// DrawArrays that could not record for want of memory leaves its list
// empty: its caller compares what it gave.
int32_t ListVertexCount(int32_t list);
// Draws lists first to first + count - 1 in order; identifiers that name no
// list are passed over.
void CallLists(int32_t first, int32_t count);

// Converts `count` vertices of consecutive floats: x, y, then z when hasZ,
// nx, ny (and nz with hasZ) when hasNormal, u, v always (ignored without
// hasTexCoord), and r, g, b, a when hasColor or colorSlot (white is stored
// without hasColor). Each float becomes 16.16 as FixedFromFloat does. Mode 4
// makes a triangle of every three vertices, 5 a strip, 6 a fan, any other
// none. Drawn at once, or stored in the list being recorded.
void DrawArrays(int32_t mode, int32_t count, const float* data, int32_t hasZ, int32_t hasNormal,
                int32_t hasTexCoord, int32_t hasColor, int32_t colorSlot);
// Frees the storage DrawArrays keeps between calls (run at exit).
void FreeDrawArraysScratch();

// The steps of DrawArrays on either side of the conversion, for its float
// source: where the vertices and triangles go (the scratch list, with room
// for them, or the list being recorded, emptied and sized to hold exactly
// them; null when the memory cannot be had, a list being recorded then
// left empty), the triangles vertex i completes, and the scratch list drawn
// when nothing is being recorded.
DrawList* PrepareTarget(GLContext& context, int32_t mode, int32_t count);
void AppendCompletedTriangles(GrowBuffer<int32_t>& indices, int32_t mode, int32_t i);
void DrawIfNotRecording(GLContext& context);

}  // namespace swr
