#pragma once
// The spans of the subdivided triangle path: one row of a triangle, from the
// left record's column up to the right record's, perspective-correct by
// subdivision. The row is cut into runs of 16 pixels; every varying is
// recovered exactly from its value over w and 1/w at both ends of a run and
// stepped linearly between them. Depth is linear in screen space.
//
// Each takes the render state, the row's left and right records (of the
// right one only the column is read) and the clip columns clipX0 and clipX1;
// the caller has already tested the row. Nothing is written outside
// clipX0..clipX1 - 1.

#include <cstdint>

#include "swr/render_state.h"
#include "swr/triangle_edge.h"

namespace swr {

using SpanFunction = void (*)(const RenderState& state, const PerspectiveEdge& left,
                              const PerspectiveEdge& right, int32_t clipX0, int32_t clipX1);

void DrawSpanPlain(const RenderState&, const PerspectiveEdge&, const PerspectiveEdge&, int32_t,
                   int32_t);
void DrawSpanPlainZ(const RenderState&, const PerspectiveEdge&, const PerspectiveEdge&, int32_t,
                    int32_t);
void DrawSpanLit(const RenderState&, const PerspectiveEdge&, const PerspectiveEdge&, int32_t,
                 int32_t);
void DrawSpanLitZ(const RenderState&, const PerspectiveEdge&, const PerspectiveEdge&, int32_t,
                  int32_t);
void DrawSpanColor(const RenderState&, const PerspectiveEdge&, const PerspectiveEdge&, int32_t,
                   int32_t);
void DrawSpanColorZ(const RenderState&, const PerspectiveEdge&, const PerspectiveEdge&, int32_t,
                    int32_t);
void DrawSpanColorLit(const RenderState&, const PerspectiveEdge&, const PerspectiveEdge&, int32_t,
                      int32_t);
void DrawSpanColorLitZ(const RenderState&, const PerspectiveEdge&, const PerspectiveEdge&, int32_t,
                       int32_t);
void DrawSpanTex(const RenderState&, const PerspectiveEdge&, const PerspectiveEdge&, int32_t,
                 int32_t);
void DrawSpanTexZ(const RenderState&, const PerspectiveEdge&, const PerspectiveEdge&, int32_t,
                  int32_t);
void DrawSpanTexLit(const RenderState&, const PerspectiveEdge&, const PerspectiveEdge&, int32_t,
                    int32_t);
void DrawSpanTexLitZ(const RenderState&, const PerspectiveEdge&, const PerspectiveEdge&, int32_t,
                     int32_t);
void DrawSpanTexColor(const RenderState&, const PerspectiveEdge&, const PerspectiveEdge&, int32_t,
                      int32_t);
void DrawSpanTexColorZ(const RenderState&, const PerspectiveEdge&, const PerspectiveEdge&, int32_t,
                       int32_t);
void DrawSpanTexColorLit(const RenderState&, const PerspectiveEdge&, const PerspectiveEdge&,
                         int32_t, int32_t);
void DrawSpanTexColorLitZ(const RenderState&, const PerspectiveEdge&, const PerspectiveEdge&,
                          int32_t, int32_t);

// The spans by variant number (kind * 2 + depth test).
inline constexpr SpanFunction kSpanFunctions[16] = {
    &DrawSpanPlain,    &DrawSpanPlainZ,    &DrawSpanLit,         &DrawSpanLitZ,
    &DrawSpanColor,    &DrawSpanColorZ,    &DrawSpanColorLit,    &DrawSpanColorLitZ,
    &DrawSpanTex,      &DrawSpanTexZ,      &DrawSpanTexLit,      &DrawSpanTexLitZ,
    &DrawSpanTexColor, &DrawSpanTexColorZ, &DrawSpanTexColorLit, &DrawSpanTexColorLitZ,
};

}  // namespace swr
