#pragma once
// The rasterizer object: the clip rectangle, a row-skip test, the varying
// count of the current vertices and the three drawing variants chosen for
// the current shading kind and depth mode. The geometry pipeline reaches it
// only through IRasterizer; the front end configures it before each draw
// list and reads and writes its fields directly.

#include <cstdint>

#include "swr/render_state.h"
#include "swr/shader_kind.h"
#include "swr/vertex.h"

namespace swr {

class IRasterizer {
 public:
  virtual ~IRasterizer() = default;
  // How many varyings a vertex carries for the current kind; the clipper
  // interpolates that many for a new vertex.
  virtual int32_t GetVaryingCount() const = 0;
  virtual void SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height) = 0;
  // Draws with the configured variant, or does nothing when there is none.
  virtual void DrawTriangle(const Vertex& a, const Vertex& b, const Vertex& c) = 0;
  virtual void DrawLine(const Vertex& a, const Vertex& b) = 0;
  virtual void DrawPoint(const Vertex& a) = 0;
};

// Points and lines, of every kind and depth mode. Each variant draws only
// inside the clip rectangle and on rows where ((row + rowOffset) & rowMask)
// is 0.
class RasterizerTemplateShaderBase : public IRasterizer {
 public:
  using LineFunction = void (RasterizerTemplateShaderBase::*)(const Vertex&, const Vertex&);
  using PointFunction = void (RasterizerTemplateShaderBase::*)(const Vertex&);

  // Reads the buffers, the texture and the colour key from `state`, which
  // must outlive the rasterizer.
  explicit RasterizerTemplateShaderBase(const RenderState& state) : state_(&state) {}

  int32_t GetVaryingCount() const override { return varyingCount; }
  // Keeps the rectangle inside the buffers: see ClampClipRect.
  void SetClipRect(int32_t x, int32_t y, int32_t width, int32_t height) override;
  void DrawLine(const Vertex& a, const Vertex& b) override;
  void DrawPoint(const Vertex& a) override;

  const RenderState& State() const { return *state_; }

  // Sets varyingCount, drawPoint and drawLine for a kind and depth mode.
  void Configure(ShaderKind kind, bool depthTest);
  void ConfigurePlain();
  void ConfigurePlainZ();
  void ConfigureLit();
  void ConfigureLitZ();
  void ConfigureColor();
  void ConfigureColorZ();
  void ConfigureColorLit();
  void ConfigureColorLitZ();
  void ConfigureTex();
  void ConfigureTexZ();
  void ConfigureTexLit();
  void ConfigureTexLitZ();
  void ConfigureTexColor();
  void ConfigureTexColorZ();
  void ConfigureTexColorLit();
  void ConfigureTexColorLitZ();

  // A point draws pixel (x >> 4, y >> 4) with the vertex's values.
  void DrawPointPlain(const Vertex& a);
  void DrawPointPlainZ(const Vertex& a);
  void DrawPointLit(const Vertex& a);
  void DrawPointLitZ(const Vertex& a);
  void DrawPointColor(const Vertex& a);
  void DrawPointColorZ(const Vertex& a);
  void DrawPointColorLit(const Vertex& a);
  void DrawPointColorLitZ(const Vertex& a);
  void DrawPointTex(const Vertex& a);
  void DrawPointTexZ(const Vertex& a);
  void DrawPointTexLit(const Vertex& a);
  void DrawPointTexLitZ(const Vertex& a);
  void DrawPointTexColor(const Vertex& a);
  void DrawPointTexColorZ(const Vertex& a);
  void DrawPointTexColorLit(const Vertex& a);
  void DrawPointTexColorLitZ(const Vertex& a);

  // A line steps from a's pixel to b's along the major axis (y on a tie),
  // every value by an exact quotient and remainder: a's pixel is not drawn,
  // b's is, with exactly b's values.
  void DrawLinePlain(const Vertex& a, const Vertex& b);
  void DrawLinePlainZ(const Vertex& a, const Vertex& b);
  void DrawLineLit(const Vertex& a, const Vertex& b);
  void DrawLineLitZ(const Vertex& a, const Vertex& b);
  void DrawLineColor(const Vertex& a, const Vertex& b);
  void DrawLineColorZ(const Vertex& a, const Vertex& b);
  void DrawLineColorLit(const Vertex& a, const Vertex& b);
  void DrawLineColorLitZ(const Vertex& a, const Vertex& b);
  void DrawLineTex(const Vertex& a, const Vertex& b);
  void DrawLineTexZ(const Vertex& a, const Vertex& b);
  void DrawLineTexLit(const Vertex& a, const Vertex& b);
  void DrawLineTexLitZ(const Vertex& a, const Vertex& b);
  void DrawLineTexColor(const Vertex& a, const Vertex& b);
  void DrawLineTexColorZ(const Vertex& a, const Vertex& b);
  void DrawLineTexColorLit(const Vertex& a, const Vertex& b);
  void DrawLineTexColorLitZ(const Vertex& a, const Vertex& b);

  int32_t clipX0 = 0;        // first visible column
  int32_t clipY0 = 0;        // first visible row
  int32_t clipX1 = 0;        // first column right of the visible area
  int32_t clipY1 = 0;        // first row below the visible area
  int32_t rowOffset = 0;     // added to the row before the row-skip test
  int32_t rowMask = 0;       // a row y is skipped when ((y + rowOffset) & rowMask) != 0
  int32_t varyingCount = 0;  // 16.16 varyings a vertex carries (0 to 6)
  LineFunction drawLine = nullptr;
  PointFunction drawPoint = nullptr;

 private:
  template <ShaderKind K, bool Z>
  void DrawPointOf(const Vertex& a);
  template <ShaderKind K, bool Z>
  void DrawLineOf(const Vertex& a, const Vertex& b);

  const RenderState* state_;
};

// Adds the triangles. A triangle is drawn when its vertices run
// counter-clockwise on the screen (y down) and its doubled area in 28.4
// units is 16 or more; pixels are sampled at their top-left corners and
// filled by a top-left rule, so triangles sharing an edge cover each pixel
// along it once. Values are interpolated linearly on the screen, or, with
// `subdivide` set and the doubled area at least `subdivideMinArea`,
// perspective-correctly by the span functions.
class RasterizerSubdivAffine : public RasterizerTemplateShaderBase {
 public:
  using TriangleFunction = void (RasterizerSubdivAffine::*)(const Vertex&, const Vertex&,
                                                            const Vertex&);

  explicit RasterizerSubdivAffine(const RenderState& state) : RasterizerTemplateShaderBase(state) {}

  void DrawTriangle(const Vertex& a, const Vertex& b, const Vertex& c) override;

  // As the base's, and drawTriangle too.
  void Configure(ShaderKind kind, bool depthTest);
  void ConfigurePlain();
  void ConfigurePlainZ();
  void ConfigureLit();
  void ConfigureLitZ();
  void ConfigureColor();
  void ConfigureColorZ();
  void ConfigureColorLit();
  void ConfigureColorLitZ();
  void ConfigureTex();
  void ConfigureTexZ();
  void ConfigureTexLit();
  void ConfigureTexLitZ();
  void ConfigureTexColor();
  void ConfigureTexColorZ();
  void ConfigureTexColorLit();
  void ConfigureTexColorLitZ();

  void DrawTrianglePlain(const Vertex& p0, const Vertex& p1, const Vertex& p2);
  void DrawTrianglePlainZ(const Vertex& p0, const Vertex& p1, const Vertex& p2);
  void DrawTriangleLit(const Vertex& p0, const Vertex& p1, const Vertex& p2);
  void DrawTriangleLitZ(const Vertex& p0, const Vertex& p1, const Vertex& p2);
  void DrawTriangleColor(const Vertex& p0, const Vertex& p1, const Vertex& p2);
  void DrawTriangleColorZ(const Vertex& p0, const Vertex& p1, const Vertex& p2);
  void DrawTriangleColorLit(const Vertex& p0, const Vertex& p1, const Vertex& p2);
  void DrawTriangleColorLitZ(const Vertex& p0, const Vertex& p1, const Vertex& p2);
  void DrawTriangleTex(const Vertex& p0, const Vertex& p1, const Vertex& p2);
  void DrawTriangleTexZ(const Vertex& p0, const Vertex& p1, const Vertex& p2);
  void DrawTriangleTexLit(const Vertex& p0, const Vertex& p1, const Vertex& p2);
  void DrawTriangleTexLitZ(const Vertex& p0, const Vertex& p1, const Vertex& p2);
  void DrawTriangleTexColor(const Vertex& p0, const Vertex& p1, const Vertex& p2);
  void DrawTriangleTexColorZ(const Vertex& p0, const Vertex& p1, const Vertex& p2);
  void DrawTriangleTexColorLit(const Vertex& p0, const Vertex& p1, const Vertex& p2);
  void DrawTriangleTexColorLitZ(const Vertex& p0, const Vertex& p1, const Vertex& p2);

  TriangleFunction drawTriangle = nullptr;
  uint8_t subdivide = 1;         // non-zero: large triangles take the subdivided path
  int32_t subdivideMinArea = 0;  // the doubled area from which they do

 private:
  template <ShaderKind K, bool Z>
  void DrawTriangleOf(const Vertex& p0, const Vertex& p1, const Vertex& p2);
};

}  // namespace swr
