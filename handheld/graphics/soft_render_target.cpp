// Render targets of the handheld renderer: drawing into a sprite.
#include "handheld/graphics/soft_renderer.h"

void SoftRenderer::CreateRenderTarget(int32_t, int32_t, int32_t, int32_t) {}

void SoftRenderer::SelectRenderTarget(int32_t) {}

void SoftRenderer::EndRenderTarget() {}
