/*
 * Maps a shading kind and depth mode to one of sixteen variants and copies that variant's drawing
 * members and varying count into the rasterizer's fields. The public DrawPoint, DrawLine and
 * DrawTriangle then call through those member pointers. Until a Configure call has set them, the
 * pointers are null and the draws do nothing. Each named ConfigureX forwards to its own class's
 * Configure, so RasterizerSubdivAffine's versions also set drawTriangle. SetClipRect only stores
 * the clamped rectangle that every variant tests pixels against.
 */
#include "swr/rasterizer.h"

#include "swr/clip_rect.h"

namespace swr {
namespace {

// The three drawing members of one variant; the triangle column belongs to the derived class, so
// only its Configure reads it.
struct Variant {
  RasterizerTemplateShaderBase::PointFunction point;
  RasterizerTemplateShaderBase::LineFunction line;
  RasterizerSubdivAffine::TriangleFunction triangle;
};

using Base = RasterizerTemplateShaderBase;
using Subdiv = RasterizerSubdivAffine;

// By variant number, kind * 2 + depth test.
constexpr Variant kVariants[16] = {
    {&Base::DrawPointPlain, &Base::DrawLinePlain, &Subdiv::DrawTrianglePlain},
    {&Base::DrawPointPlainZ, &Base::DrawLinePlainZ, &Subdiv::DrawTrianglePlainZ},
    {&Base::DrawPointLit, &Base::DrawLineLit, &Subdiv::DrawTriangleLit},
    {&Base::DrawPointLitZ, &Base::DrawLineLitZ, &Subdiv::DrawTriangleLitZ},
    {&Base::DrawPointColor, &Base::DrawLineColor, &Subdiv::DrawTriangleColor},
    {&Base::DrawPointColorZ, &Base::DrawLineColorZ, &Subdiv::DrawTriangleColorZ},
    {&Base::DrawPointColorLit, &Base::DrawLineColorLit, &Subdiv::DrawTriangleColorLit},
    {&Base::DrawPointColorLitZ, &Base::DrawLineColorLitZ, &Subdiv::DrawTriangleColorLitZ},
    {&Base::DrawPointTex, &Base::DrawLineTex, &Subdiv::DrawTriangleTex},
    {&Base::DrawPointTexZ, &Base::DrawLineTexZ, &Subdiv::DrawTriangleTexZ},
    {&Base::DrawPointTexLit, &Base::DrawLineTexLit, &Subdiv::DrawTriangleTexLit},
    {&Base::DrawPointTexLitZ, &Base::DrawLineTexLitZ, &Subdiv::DrawTriangleTexLitZ},
    {&Base::DrawPointTexColor, &Base::DrawLineTexColor, &Subdiv::DrawTriangleTexColor},
    {&Base::DrawPointTexColorZ, &Base::DrawLineTexColorZ, &Subdiv::DrawTriangleTexColorZ},
    {&Base::DrawPointTexColorLit, &Base::DrawLineTexColorLit, &Subdiv::DrawTriangleTexColorLit},
    {&Base::DrawPointTexColorLitZ, &Base::DrawLineTexColorLitZ, &Subdiv::DrawTriangleTexColorLitZ},
};

int32_t VariantOf(ShaderKind kind, bool depthTest) {
  // Keeps only the kind's low three bits before VariantIndex combines it with the depth flag.
  return VariantIndex(static_cast<ShaderKind>(static_cast<int32_t>(kind) & 7), depthTest);
}

}  // namespace

void RasterizerTemplateShaderBase::SetClipRect(int32_t x, int32_t y, int32_t width,
                                               int32_t height) {
  // Columns are limited by the pitch and rows by the row count, so x1 never passes a row's stride.
  const ClipRect clip = ClampClipRect(x, y, width, height, state_->pitch, state_->rowCount);
  clipX0 = clip.x0;
  clipY0 = clip.y0;
  clipX1 = clip.x1;
  clipY1 = clip.y1;
}

void RasterizerTemplateShaderBase::DrawLine(const Vertex& a, const Vertex& b) {
  // The member pointer is invoked on this object, so the variant reads this rasterizer's clip and
  // row-skip fields.
  if (drawLine != nullptr) (this->*drawLine)(a, b);
}

void RasterizerTemplateShaderBase::DrawPoint(const Vertex& a) {
  if (drawPoint != nullptr) (this->*drawPoint)(a);
}

void RasterizerSubdivAffine::DrawTriangle(const Vertex& a, const Vertex& b, const Vertex& c) {
  if (drawTriangle != nullptr) (this->*drawTriangle)(a, b, c);
}

void RasterizerTemplateShaderBase::Configure(ShaderKind kind, bool depthTest) {
  const int32_t variant = VariantOf(kind, depthTest);
  // The count is read by the same variant number as the drawing members.
  varyingCount = VaryingCountTable.byVariant[variant];
  drawPoint = kVariants[variant].point;
  drawLine = kVariants[variant].line;
}

void RasterizerSubdivAffine::Configure(ShaderKind kind, bool depthTest) {
  // The base sets points, lines and the varying count first; this adds only the triangle from the
  // same table row.
  RasterizerTemplateShaderBase::Configure(kind, depthTest);
  drawTriangle = kVariants[VariantOf(kind, depthTest)].triangle;
}

// The unqualified Configure inside a RasterizerSubdivAffine member resolves to that class's own
// overload, so its generated versions set drawTriangle too.
#define SWR_CONFIGURE(Class, Name, Kind, Depth) \
  void Class::Configure##Name() { Configure(ShaderKind::Kind, Depth); }
#define SWR_CONFIGURE_BOTH(Name, Kind, Depth)                    \
  SWR_CONFIGURE(RasterizerTemplateShaderBase, Name, Kind, Depth) \
  SWR_CONFIGURE(RasterizerSubdivAffine, Name, Kind, Depth)

SWR_CONFIGURE_BOTH(Plain, Plain, false)
SWR_CONFIGURE_BOTH(PlainZ, Plain, true)
SWR_CONFIGURE_BOTH(Lit, Lit, false)
SWR_CONFIGURE_BOTH(LitZ, Lit, true)
SWR_CONFIGURE_BOTH(Color, Color, false)
SWR_CONFIGURE_BOTH(ColorZ, Color, true)
SWR_CONFIGURE_BOTH(ColorLit, ColorLit, false)
SWR_CONFIGURE_BOTH(ColorLitZ, ColorLit, true)
SWR_CONFIGURE_BOTH(Tex, Tex, false)
SWR_CONFIGURE_BOTH(TexZ, Tex, true)
SWR_CONFIGURE_BOTH(TexLit, TexLit, false)
SWR_CONFIGURE_BOTH(TexLitZ, TexLit, true)
SWR_CONFIGURE_BOTH(TexColor, TexColor, false)
SWR_CONFIGURE_BOTH(TexColorZ, TexColor, true)
SWR_CONFIGURE_BOTH(TexColorLit, TexColorLit, false)
SWR_CONFIGURE_BOTH(TexColorLitZ, TexColorLit, true)

#undef SWR_CONFIGURE_BOTH
#undef SWR_CONFIGURE

}  // namespace swr
