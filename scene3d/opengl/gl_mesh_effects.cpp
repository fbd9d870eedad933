// The effect light's drawing: dot-3 bump mapping and cel shading set up on
// two texture units, the cel outline, and the stencil shadow path.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cmath>
#include <cstddef>

#include "desktop/opengl/gl_entry_points.h"
#include "desktop/opengl/gl_renderer.h"
#include "scene3d/cel_shades.h"
#include "scene3d/mesh_effects.h"
#include "scene3d/opengl/gl_mesh_draw.h"
#include "scene3d/opengl/gl_zuvazede3z.h"
#include "scene3d/rigid_inverse.h"

namespace {

constexpr float kOutlinePerDistance = 0.003f;
constexpr float kThinnestOutline = 1e-7f;

}  // namespace

void GlZuvazede3Z::BuildCelTexture(MeshObjectX& mesh) {
  GlMeshDrawData* data = GlMeshDrawData::Of(mesh);
  if (!data || data->celTexture != 0) return;
  const int32_t rows = CelTextureRows(mesh.colours.count);
  mesh.celRowScale = 1.0f / static_cast<float>(rows);
  glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
  glPixelStorei(GL_UNPACK_ROW_LENGTH, 0);
  glPixelStorei(GL_UNPACK_SKIP_ROWS, 0);
  glPixelStorei(GL_UNPACK_SKIP_PIXELS, 0);
  glGenTextures(1, &data->celTexture);
  glBindTexture(GL_TEXTURE_2D, data->celTexture);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
  glTexParameterf(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
  EnsureCelShades();
  RgbaImage texels;
  if (!BuildCelTexels(mesh.colours, CelShades, texels)) return;
  glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, texels.width, texels.height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
               texels.pixels);
}

void GlZuvazede3Z::SetCelShades(const uint8_t* steps, int32_t count) {
  StoreCelShades(steps, count);
  if (count <= 0) return;
  for (ObjectSlot& slot : slots) {
    for (MeshObjectX& mesh : slot.meshes) {
      if (mesh.drawData) static_cast<GlMeshDrawData*>(mesh.drawData)->DropCelTexture();
    }
  }
}

// Bump: unit 0 takes the dot product of the light vector (the primary
// colour) and the normal map, unit 1 modulates the colour texture by it.
// Cel: unit 1 looks the light's band up in the cel texture, over unit 0's
// texture when one is bound. The textures are those bound before.
void GlZuvazede3Z::SetUpEffectTextures(MeshDraw& draw) {
  const GlEntryPoints& gl = glEntryPoints;
  const GLsizei stride = sizeof(MeshVertex);
  auto selectUnit = [&](GLenum unit) {
    if (gl.glActiveTextureARB) gl.glActiveTextureARB(unit);
    gl.glClientActiveTextureARB(unit);
  };
  draw.secondUnitUsed = true;
  if (effectMode == kEffectBump) {
    selectUnit(GL_TEXTURE1_ARB);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, draw.At(offsetof(MeshVertex, u)));
    selectUnit(GL_TEXTURE0_ARB);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE_ARB);
    glTexEnvf(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, GL_DOT3_RGB_EXT);
    glTexEnvf(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, GL_PRIMARY_COLOR_ARB);
    glTexEnvf(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, GL_SRC_COLOR);
    glTexEnvf(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, GL_TEXTURE);
    glTexEnvf(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, GL_SRC_COLOR);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, draw.At(offsetof(MeshVertex, u)));
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, stride, draw.At(offsetof(MeshVertex, lightR)));
    return;
  }
  if (effectMode != kEffectCel) return;
  selectUnit(GL_TEXTURE1_ARB);
  glBindTexture(GL_TEXTURE_2D, draw.data->celTexture);
  glEnable(GL_TEXTURE_2D);
  glEnableClientState(GL_TEXTURE_COORD_ARRAY);
  glTexCoordPointer(2, GL_FLOAT, stride, draw.At(offsetof(MeshVertex, bitangent)));
  selectUnit(GL_TEXTURE0_ARB);
  const int32_t first = renderer->boundSprite;
  if (first >= 0) {
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, TextureOf(first, draw.textures, draw.textureCount));
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, draw.At(offsetof(MeshVertex, u)));
  }
}

// The mesh again, each vertex pushed out along its normal, drawn black
// with the other faces culled: a rim as wide on the screen wherever the
// object stands (the width grows with the distance; the object's scale,
// which the carried camera keeps, is taken out at every level).
void GlZuvazede3Z::DrawCelOutline(MeshDraw& draw) {
  MeshObjectX& mesh = draw.mesh;
  const MeshFrame& shown = mesh.frames[draw.frames.Shown()];
  const Vec3 camera = RigidInverse(draw.matrix).Point(ToVec3(cameraPosition));
  const float distance = RuleLength(camera - ToVec3(shown.centre));
  const float scale = MeanAxisScale(draw.matrix);
  float width = distance * outlineTan * kOutlinePerDistance / (scale * scale);
  if (width > 0.5f * shown.radius) return;
  if (!(width >= kThinnestOutline)) width = kThinnestOutline;
  const int8_t kept = cullMode;
  SetCullMode(-kept);
  // The outline always draws the working vertices (an effect refreshed them).
  for (MeshVertex& v : mesh.workVertices) {
    v.x += width * v.nx;
    v.y += width * v.ny;
    v.z += width * v.nz;
  }
  const GlEntryPoints& gl = glEntryPoints;
  const char* base = reinterpret_cast<const char*>(mesh.workVertices.items);
  if (draw.buffers) {
    if (draw.data->streamBuffer == 0) gl.glGenBuffersARB(1, &draw.data->streamBuffer);
    gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, draw.data->streamBuffer);
    gl.glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(sizeof(MeshVertex) * mesh.workVertices.count),
                       mesh.workVertices.items, GL_STREAM_DRAW_ARB);
    base = nullptr;
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(MeshVertex), base);
  if (gl.glActiveTextureARB) {
    gl.glActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    gl.glActiveTextureARB(GL_TEXTURE0_ARB);
  }
  glDisable(GL_TEXTURE_2D);
  glDisable(GL_LIGHTING);
  glEnable(GL_COLOR_MATERIAL);
  glColor3f(0, 0, 0);
  glDepthFunc(GL_LEQUAL);
  glDrawArrays(GL_TRIANGLES, 0, mesh.workVertices.count);
  glDepthFunc(GL_LESS);
  glDisableClientState(GL_VERTEX_ARRAY);
  // A world mesh's textures are its slot's, not the sprites'.
  renderer->BindSpriteTexture(renderer->boundSprite, renderer->boundSecondSprite, renderer->boundMipmapped != 0,
                              draw.textures);
  SetCullMode(kept);
  if (draw.buffers) gl.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

// The stencil-shadow path instead of the mesh: the volume of the frame
// shown, counted into the stencil buffer.
void GlZuvazede3Z::DrawMeshShadow(MeshDraw& draw) {
  MeshObjectX& mesh = draw.mesh;
  glPushMatrix();
  glMultMatrixf(draw.matrix);
  const GrowArray<MeshVertex>& triangles = mesh.frames[draw.frames.Shown()].triangles;
  MarkLitFaces(mesh, triangles.items, triangles.count, draw.light);
  DrawShadowVolume(mesh, triangles.items, triangles.count, draw.light, true);
  glPopMatrix();
}
