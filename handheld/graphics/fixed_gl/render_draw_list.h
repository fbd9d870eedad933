#pragma once
// Drawing one draw list: where the front end's state becomes a configured
// pipeline and rasterizer.

#include "handheld/graphics/fixed_gl/draw_list.h"

namespace swr {

// Chooses the shading kind (texture when the list has texture coordinates
// and a texture is bound, colour when it has colours, light when it has
// normals and lighting is on) and the depth variant, installs them in the
// pipeline and the rasterizer, sets combined = projection * current matrix
// and hands the list's triangles to the pipeline one at a time. A list
// without indices changes nothing; indices left over after the last whole
// triangle are not drawn.
void RenderDrawList(const DrawList* list);

}  // namespace swr
