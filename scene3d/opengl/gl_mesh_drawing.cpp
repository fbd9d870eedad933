// Meshes drawn with vertex arrays: the frames blended, the frustum
// culling, the vertex buffers, the textures and the object's placement;
// the effects hook in at fixed points (gl_mesh_effects.cpp).
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstddef>

#include "desktop/opengl/gl_entry_points.h"
#include "desktop/opengl/gl_renderer.h"
#include "scene3d/drawn_frames.h"
#include "scene3d/mesh_effects.h"
#include "scene3d/mesh_packing.h"
#include "scene3d/opengl/gl_mesh_draw.h"
#include "scene3d/opengl/gl_zuvazede3z.h"
#include "scene3d/rigid_inverse.h"

namespace {

// The effect's once-per-mesh data: normals (and tangents), the cel
// texture or the edge links.
void PrepareEffect(GlZuvazede3Z& scene, MeshObjectX& mesh) {
  switch (scene.effectMode) {
    case kEffectCel:
      ComputeMeshNormals(mesh, true, false, false);
      scene.BuildCelTexture(mesh);
      break;
    case kEffectShadow:
      ComputeMeshNormals(mesh, true, false, false);
      BuildShadowEdges(mesh);
      break;
    case kEffectBump:
      ComputeMeshNormals(mesh, true, scene.normalMode == 2, true);
      break;
    default:
      break;
  }
}

// Fills the bound buffer with the draw's vertices.
void FillBuffer(const MeshVertex* source, int32_t count, GLenum usage) {
  glEntryPoints.glBufferDataARB(GL_ARRAY_BUFFER_ARB, static_cast<GLsizeiptrARB>(sizeof(MeshVertex) * count),
                                source, usage);
}

}  // namespace

void GlZuvazede3Z::DrawMesh(MeshObjectX& mesh, int32_t frameA, int32_t frameB, float weight, bool interpolate,
                            const uint32_t* textures, int32_t textureCount) {
  if (mesh.frames.count == 0 || mesh.frames[0].packed.count == 0) return;
  MeshDraw draw{mesh};
  draw.frames = ChooseDrawnFrames(mesh.frames.count, frameA, frameB, weight, interpolate);
  ComposeObjectMatrix();
  draw.matrix = levels[currentLevel].matrix;
  // Culled before any GL state changes.
  if (DrawIsCulled(mesh, draw.frames, draw.matrix, frustumPlanes)) return;
  draw.data = GlMeshDrawData::Of(mesh);
  if (!draw.data) return;
  draw.textures = textures;
  draw.textureCount = textureCount;
  glColor4f(1, 1, 1, renderer->currentAlpha);
  draw.effect = effectOn != 0;
  if (draw.effect) {
    PrepareEffect(*this, mesh);
    draw.light = RigidInverse(draw.matrix).Point(ToVec3(effectLightPosition));
    if (effectMode == kEffectShadow) {
      DrawMeshShadow(draw);
      return;
    }
  }
  ChooseMeshSource(draw);
  if (draw.count <= 0) return;
  BindMeshArrays(draw);
  if (draw.effect && glEntryPoints.glClientActiveTextureARB) {
    SetUpEffectTextures(draw);
  } else {
    SetUpMeshTextures(draw);
  }
  glEnable(GL_COLOR_MATERIAL);
  glPushMatrix();
  glMultMatrixf(draw.matrix);
  if (lightMask != 0 || sphereMapping) {
    glEnableClientState(GL_NORMAL_ARRAY);
    glNormalPointer(GL_FLOAT, sizeof(MeshVertex), draw.At(offsetof(MeshVertex, nx)));
  }
  if (sphereMapping) {
    glTexGeni(GL_S, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glTexGeni(GL_T, GL_TEXTURE_GEN_MODE, GL_SPHERE_MAP);
    glEnable(GL_TEXTURE_GEN_S);
    glEnable(GL_TEXTURE_GEN_T);
  }
  glDrawArrays(GL_TRIANGLES, 0, draw.count);
  if (sphereMapping) {
    glDisable(GL_TEXTURE_GEN_S);
    glDisable(GL_TEXTURE_GEN_T);
  }
  ReleaseMeshArrays(draw);
  if (draw.effect && effectMode == kEffectCel && cullMode != 0) DrawCelOutline(draw);
  // Only a draw that set up unit 1 or the effects' combiners changed the
  // units' modes; visiting unit 1 after every mesh would end the driver's
  // batch each time.
  if (draw.secondUnitUsed) {
    if (glEntryPoints.glActiveTextureARB) {
      glEntryPoints.glActiveTextureARB(GL_TEXTURE1_ARB);
      glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
      glEntryPoints.glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_MODULATE);
    if (glRenderer_) glRenderer_->ForgetTextureUnits();
  }
  glPopMatrix();
  glColor4f(1, 1, 1, renderer->currentAlpha);
}

// The from frame's own triangles when nothing changes them (one frame, no
// effect, no texture offset), from the static buffer for frame 0; else the
// working vertices refreshed, from the stream buffer.
void GlZuvazede3Z::ChooseMeshSource(MeshDraw& draw) {
  MeshObjectX& mesh = draw.mesh;
  const DrawnFrames& frames = draw.frames;
  if (!draw.effect && frames.weight == 0.0f && textureOffsetU == 0.0f && textureOffsetV == 0.0f) {
    const GrowArray<MeshVertex>& triangles = mesh.frames[frames.from].triangles;
    draw.source = triangles.items;
    draw.count = triangles.count;
    draw.staticSource = frames.from == 0;
    return;
  }
  if (!mesh.PrepareWorkVertices()) return;
  RefreshWorkVertices(mesh, frames, textureOffsetU, textureOffsetV);
  if (draw.effect && glEntryPoints.glMultiTexCoord2fARB) {
    if (effectMode == kEffectBump) SetDot3Lights(mesh.workVertices, mesh.frames[frames.from].triangles, draw.light);
    if (effectMode == kEffectCel) SetCelCoordinates(mesh.workVertices, draw.light, mesh.celRowScale);
  }
  draw.source = mesh.workVertices.items;
  draw.count = mesh.workVertices.count;
}

// The static buffer is filled when made and again after the triangles were
// rebuilt (an effect's normals); the stream buffer on every draw.
void GlZuvazede3Z::BindMeshArrays(MeshDraw& draw) {
  draw.buffers = glEntryPoints.glBindBufferARB != nullptr;
  if (draw.buffers) {
    GlMeshDrawData& data = *draw.data;
    uint32_t& name = draw.staticSource ? data.staticBuffer : data.streamBuffer;
    const bool fresh = name == 0;
    if (fresh) glEntryPoints.glGenBuffersARB(1, &name);
    glEntryPoints.glBindBufferARB(GL_ARRAY_BUFFER_ARB, name);
    if (!draw.staticSource) {
      FillBuffer(draw.source, draw.count, GL_STREAM_DRAW_ARB);
    } else if (fresh || data.staticBuildCount != draw.mesh.buildCount) {
      FillBuffer(draw.source, draw.count, GL_STATIC_DRAW_ARB);
      data.staticBuildCount = draw.mesh.buildCount;
    }
    draw.base = nullptr;
  } else {
    draw.base = reinterpret_cast<const char*>(draw.source);
  }
  glEnableClientState(GL_VERTEX_ARRAY);
  glVertexPointer(3, GL_FLOAT, sizeof(MeshVertex), draw.At(offsetof(MeshVertex, x)));
}

void GlZuvazede3Z::ReleaseMeshArrays(MeshDraw& draw) {
  glDisableClientState(GL_VERTEX_ARRAY);
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_NORMAL_ARRAY);
  // Client unit 1's coordinates point into this draw's vertices: they are
  // not left for a later draw to read.
  if (draw.secondUnitUsed && glEntryPoints.glClientActiveTextureARB) {
    glEntryPoints.glClientActiveTextureARB(GL_TEXTURE1_ARB);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    glEntryPoints.glClientActiveTextureARB(GL_TEXTURE0_ARB);
  }
  if (draw.buffers) glEntryPoints.glBindBufferARB(GL_ARRAY_BUFFER_ARB, 0);
}

void GlZuvazede3Z::SetUpMeshTextures(MeshDraw& draw) {
  const GlEntryPoints& gl = glEntryPoints;
  const int32_t first = renderer->boundSprite;
  const int32_t second = renderer->boundSecondSprite;
  const GLsizei stride = sizeof(MeshVertex);
  if (first >= 0) {
    if (second >= 0 && gl.glClientActiveTextureARB && gl.glActiveTextureARB) {
      gl.glActiveTextureARB(GL_TEXTURE1_ARB);
      gl.glClientActiveTextureARB(GL_TEXTURE1_ARB);
      glBindTexture(GL_TEXTURE_2D, TextureOf(second, draw.textures, draw.textureCount));
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(2, GL_FLOAT, stride, draw.At(offsetof(MeshVertex, u)));
      draw.secondUnitUsed = true;
    }
    if (gl.glClientActiveTextureARB) {
      gl.glClientActiveTextureARB(GL_TEXTURE0_ARB);
      if (gl.glActiveTextureARB) gl.glActiveTextureARB(GL_TEXTURE0_ARB);
    }
    glBindTexture(GL_TEXTURE_2D, TextureOf(first, draw.textures, draw.textureCount));
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, stride, draw.At(offsetof(MeshVertex, u)));
  }
  if (draw.mesh.hasVertexColours) {
    glEnableClientState(GL_COLOR_ARRAY);
    glColorPointer(3, GL_FLOAT, stride, draw.At(offsetof(MeshVertex, r)));
  }
}
