/*
 * Keeps the single front-end context in static storage and provides its start-up, shutdown and
 * small setters. StartupContext builds the GLContext in place and registers ShutdownContext with
 * atexit. ShutdownContext frees the DrawArrays scratch and runs the destructor, after which
 * Context() fails its assertion until the next start. The setters write straight into the
 * context's render state, rasterizer and pipeline, so StartupContext must have run before any of
 * them.
 */
#include "handheld/graphics/fixed_gl/gl_context.h"

#include <cassert>
#include <cstdlib>
#include <new>

#include "handheld/graphics/fixed_gl/draw_lists.h"
#include "handheld/graphics/fixed_gl/fixed_maths.h"
#include "swr/clip_rect.h"

namespace swr {
namespace {

// The context is built in place by StartupContext rather than by a static
// constructor, so the program decides when it exists.
alignas(GLContext) unsigned char contextStorage[sizeof(GLContext)];
// Null outside the span from StartupContext to ShutdownContext; when set, it points into
// contextStorage.
GLContext* context = nullptr;

}  // namespace

GLContext& Context() {
  assert(context != nullptr && "the front end has not been started");
  return *context;
}

bool ContextStarted() { return context != nullptr; }

void StartupContext() {
  if (context != nullptr) return;
  context = new (contextStorage) GLContext();
  // The flag outlives a shutdown, so a restart after ShutdownContext does not register the exit
  // handler a second time.
  static bool exitHandlerRegistered = false;
  if (!exitHandlerRegistered) {
    std::atexit(ShutdownContext);
    exitHandlerRegistered = true;
  }
}

void ShutdownContext() {
  if (context == nullptr) return;
  FreeDrawArraysScratch();
  // The context was built by placement new, so its destructor is called directly and the static
  // storage stays for the next start.
  context->~GLContext();
  context = nullptr;
}

void StartupFrontEnd() {
  InitFixedTrig();
  StartupContext();
}

void InitContext(uint16_t* colorBuffer, uint16_t* depthBuffer, int32_t pitch, int32_t rows) {
  GLContext& c = Context();
  c.state.colorKey = 0xF810;
  c.state.colorKeyEnabled = 1;
  c.recordingList = -1;
  c.state.colorBuffer = colorBuffer;
  c.state.depthBuffer = depthBuffer;
  c.state.pitch = pitch;
  c.state.rowCount = rows;
  c.depthTest = 0;
  // Releasing the lists and resetting lowestFreeList lets number 0 be handed out again.
  c.drawLists.Release();
  c.lowestFreeList = 0;
  // Each call advances the generation, so identifiers taken before it can be told apart from new
  // ones that reuse the same numbers.
  ++c.listGeneration;
  c.rasterizer.subdivide = 0;
}

void SetRenderBuffers(uint16_t* colorBuffer, uint16_t* depthBuffer) {
  GLContext& c = Context();
  c.state.colorBuffer = colorBuffer;
  c.state.depthBuffer = depthBuffer;
}

void SetColorKey(uint16_t key, uint8_t enable) {
  GLContext& c = Context();
  c.state.colorKey = key;
  c.state.colorKeyEnabled = enable;
}

void EnableDepthTest(int32_t flag) { Context().depthTest = flag != 0 ? 1 : 0; }

void SetCullFace(int32_t face) {
  constexpr int32_t kFront = 0x404;
  constexpr int32_t kBack = 0x405;
  // For example 0x405 (back) gives mode 1, so the pipeline drops triangles with positive screen
  // winding.
  Context().pipeline.SetCullMode(face == kFront ? 2 : face == kBack ? 1 : 0);
}

void PushMatrix() {
  GLContext& c = Context();
  // At depth 15 there is no level above. The copy goes to depth + 1 before the depth moves, so the
  // new level starts equal to the old one.
  if (c.stackDepth + 1 >= GLContext::kStackSize) return;
  c.matrixStack[c.stackDepth + 1] = c.matrixStack[c.stackDepth];
  ++c.stackDepth;
}

void PopMatrix() {
  GLContext& c = Context();
  if (c.stackDepth > 0) --c.stackDepth;
}

void BindTexture(const uint16_t* pixels, int32_t width, int32_t height) {
  BindTextureArea(pixels, width, height, width);
}

void BindTextureArea(const uint16_t* pixels, int32_t width, int32_t height, int32_t stride) {
  GLContext& c = Context();
  const bool texels = pixels != nullptr && width > 0 && height > 0 && stride >= width;
  // On failure only the pointer is cleared; width, height and stride are still stored as given.
  c.state.texturePixels = texels ? pixels : nullptr;
  c.state.textureWidth = width;
  c.state.textureHeight = height;
  c.state.textureStride = stride;
}

void Viewport(int32_t x, int32_t y, int32_t width, int32_t height) {
  GLContext& c = Context();
  c.pipeline.SetViewport(x, y, width, height);
  const ClipRect clip = ClampClipRect(x, y, width, height, c.state.pitch, c.state.rowCount);
  c.rasterizer.clipX0 = clip.x0;
  c.rasterizer.clipY0 = clip.y0;
  c.rasterizer.clipX1 = clip.x1;
  c.rasterizer.clipY1 = clip.y1;
}

}  // namespace swr
