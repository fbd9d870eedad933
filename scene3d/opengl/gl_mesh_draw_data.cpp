/*
 * Makes a mesh's GL draw data on first use and, when it is destroyed, deletes its buffers and cel
 * texture.
 */
#include "scene3d/opengl/gl_mesh_draw_data.h"

#include <new>

#include "desktop/opengl/gl_entry_points.h"

GlMeshDrawData::~GlMeshDrawData() {
  if (glEntryPoints.glDeleteBuffersARB) {
    // A name of 0 was never made and is skipped.
    if (staticBuffer != 0) glEntryPoints.glDeleteBuffersARB(1, &staticBuffer);
    if (streamBuffer != 0) glEntryPoints.glDeleteBuffersARB(1, &streamBuffer);
  }
  DropCelTexture();
}

// If allocation fails, drawData stays null and the next call tries again.
GlMeshDrawData* GlMeshDrawData::Of(MeshObjectX& mesh) {
  // Only this back end hangs draw data on the meshes of its engine.
  if (!mesh.drawData) mesh.drawData = new (std::nothrow) GlMeshDrawData;
  return static_cast<GlMeshDrawData*>(mesh.drawData);
}

void GlMeshDrawData::DropCelTexture() {
  if (celTexture != 0) glDeleteTextures(1, &celTexture);
  // Zeroing lets a later drop or the destructor skip the delete.
  celTexture = 0;
}
