#pragma once
// The front end's one state record and its small setters. Every front-end
// operation is a free function of swr on this one context: the matrices,
// the switches, the draw lists, the buffers and texture the rasterizer
// reads, the rasterizer itself and the geometry pipeline.
//
// Start-up: StartupFrontEnd (or InitFixedTrig, then StartupContext) once at
// program start; InitContext when the display opens, before anything is
// drawn; SetRenderBuffers after every flip. ShutdownContext runs at exit.

#include <cstdint>

#include "handheld/graphics/fixed_gl/draw_list.h"
#include "handheld/graphics/fixed_gl/fixed_matrix.h"
#include "handheld/graphics/fixed_gl/geometry_pipeline.h"
#include "handheld/graphics/fixed_gl/grow_buffer.h"
#include "swr/rasterizer.h"
#include "swr/render_state.h"

namespace swr {

struct GLContext {
  static constexpr int32_t kStackSize = 16;

  FixedMatrix& Current() { return matrixStack[stackDepth]; }

  // Colour and depth buffers, pitch, rows, the bound texture and the colour
  // key: what the rasterizer reads. Not owned.
  RenderState state;
  RasterizerSubdivAffine rasterizer{state};
  // Replaced whole by Ortho, Frustum and Perspective.
  FixedMatrix projection = {};
  // The model-view stack; the current matrix is matrixStack[stackDepth].
  FixedMatrix matrixStack[kStackSize] = {};
  // projection * current, recomputed by each draw.
  FixedMatrix combined = {};
  int32_t lightDirection[3] = {};
  GeometryPipeline pipeline{&rasterizer, &combined, lightDirection};
  int32_t lighting = 0;   // the lit kinds are chosen only while non-zero
  int32_t depthTest = 0;  // 0 or 1
  int32_t stackDepth = 0;
  int32_t recordingList = -1;  // the list DrawArrays records into, -1 for none
  // Every draw list; a list's identifier is its index.
  GrowBuffer<DrawList> drawLists;
  // No list below this one is deleted: free numbers are looked for from
  // here on.
  int32_t lowestFreeList = 0;
  // Counts the InitContext calls, each of which frees every list: an owner
  // of identifiers from an earlier count must not delete them.
  uint32_t listGeneration = 0;
  // Lists GenLists has looked at for free numbers: what it costs, for the
  // tests.
  int64_t listsLookedAt = 0;
  // DrawArrays' working list, kept from call to call.
  DrawList scratchList;
};

// The one context. StartupContext must have run.
GLContext& Context();
// False before StartupContext and after ShutdownContext (at exit, before
// objects that outlive it let go of what they bound).
bool ContextStarted();

// Builds the context (rasterizer and pipeline in it) and registers
// ShutdownContext to run at exit. A second call does nothing.
void StartupContext();
// Frees every draw list and ends the context; drawing needs a new start.
void ShutdownContext();
// The front end's start in order: the trigonometry, then the context.
void StartupFrontEnd();

// For the display: its back buffer, depth buffer and their pitch and rows.
// Sets the colour key 0xF810 (enabled), stops recording, turns the depth test
// off, frees every draw list (earlier identifiers become invalid) and keeps
// triangles on the affine path. Matrices, lighting and texture stay.
void InitContext(uint16_t* colorBuffer, uint16_t* depthBuffer, int32_t pitch, int32_t rows);
// The buffers after a flip; pitch and rows unchanged.
void SetRenderBuffers(uint16_t* colorBuffer, uint16_t* depthBuffer);

// Texels equal to `key` are not drawn while `enable` is non-zero.
void SetColorKey(uint16_t key, uint8_t enable);
void EnableDepthTest(int32_t flag);
// 0x404 (front) culls triangles clockwise as seen on the screen and
// degenerate ones, 0x405 (back) counter-clockwise ones; any other value
// nothing.
void SetCullFace(int32_t face);
// Duplicates the current matrix one level up; at the top level (15) it
// does nothing.
void PushMatrix();
// One level back; at level 0 it does nothing.
void PopMatrix();
// RGB565 texels in rows of `width`, first row first; the caller keeps them
// alive while textured lists draw. Null pixels, or no texels, unbind.
void BindTexture(const uint16_t* pixels, int32_t width, int32_t height);
// The same for the width x height rectangle of a larger picture whose rows
// lie `stride` texels apart, from its top-left texel at `pixels`: texture
// coordinates then run across the rectangle only, and wrap inside it.
void BindTextureArea(const uint16_t* pixels, int32_t width, int32_t height, int32_t stride);
// The pipeline's viewport as given (x, y, width, height in pixels), the
// rasterizer's clip rectangle the part of it inside the buffers.
void Viewport(int32_t x, int32_t y, int32_t width, int32_t height);

}  // namespace swr
