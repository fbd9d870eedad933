/*
 * Binds the 3D object commands to the scene engine held in engineSettings. Each command converts
 * its numeric arguments and checks the object number through EngineFor. It then forwards the call
 * to the engine, answering 0 when there is no engine or no such object. The vertex, strip and end
 * commands act on whichever object BeginObject left under construction, so they take no object
 * number. The triangle queries read each frame's triangles, three corners each, directly from the
 * slot's meshes.
 */
#include "scene3d/object_commands.h"

#include <cstring>

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "core/number_array.h"
#include "core/pakette_archive.h"
#include "scene3d/model_file_record.h"
#include "scene3d/zuvazede3z.h"

namespace {

// The engine and the object number, or null when there is no such object.
Zuvazede3Z* EngineFor(double object, int32_t* n) {
  *n = ToInt32(object);
  // The converted number is written out even when it is out of range.
  return IsObjectNumber(*n) ? engineSettings.scene3d : nullptr;
}

}  // namespace

void BEGINOBJECT(double object) {
  int32_t n = 0;
  // Type 1 opens the object with a strip marker.
  if (Zuvazede3Z* scene = EngineFor(object, &n)) scene->BeginObject(n, 1);
}

void ADDOBJECTVERTEX(double x, double y, double z, double u, double v, double colour) {
  if (Zuvazede3Z* scene = engineSettings.scene3d) {
    scene->AddObjectVertex(ToFloat(x), ToFloat(y), ToFloat(z), ToFloat(u), ToFloat(v),
                           static_cast<uint32_t>(ToColor(colour)));
  }
}

void NEWOBJECTSTRIP() {
  if (Zuvazede3Z* scene = engineSettings.scene3d) scene->AddPrimitiveMarker(1);
}

void ENDOBJECT() {
  if (Zuvazede3Z* scene = engineSettings.scene3d) scene->EndObject();
}

void SETNORMALMODE(double mode) {
  // C++ % keeps the sign of the dividend, so -4 gives -1, which EndObject treats as no normals.
  if (Zuvazede3Z* scene = engineSettings.scene3d) scene->normalMode = ToInt32(mode) % 3;
}

double LOADOBJECT(const BasicString& name, double object) {
  int32_t n = 0;
  Zuvazede3Z* scene = EngineFor(object, &n);
  // The length is checked before the path buffer of the same size is filled.
  if (!scene || !FitsModelPath(name.GetText())) return 0.0;
  char path[kModelPathLimit];
  if (!ResolvePaketteFile(engineSettings.mediaArchive, name.GetText(), path, sizeof path)) return 0.0;
  return FromFlag(scene->LoadObject(path, n));
}

double SAVEOBJECT(const BasicString& name, double object) {
  int32_t n = 0;
  Zuvazede3Z* scene = EngineFor(object, &n);
  return scene ? scene->SaveObject(name.GetText(), n) : 0.0;
}

double OBJECTTRIANGLECOUNT(double object) {
  int32_t n = 0;
  Zuvazede3Z* scene = EngineFor(object, &n);
  if (!scene) return 0.0;
  double triangles = 0.0;
  for (const MeshObjectX& mesh : scene->slots[n].meshes) {
    if (mesh.frames.count > 0) triangles += mesh.frames[0].triangles.count / 3;
  }
  return triangles;
}

void GETOBJECTTRIANGLE(double object, double frame, double triangle, NumberArray& array) {
  int32_t n = 0;
  Zuvazede3Z* scene = EngineFor(object, &n);
  if (!scene) return;
  array.Dimension(3, 9);
  const int32_t f = ToInt32(frame);
  int32_t t = ToInt32(triangle);
  if (t < 0) return;  // one past the last
  for (const MeshObjectX& mesh : scene->slots[n].meshes) {
    // A mesh without the frame holds no triangles of it.
    const int32_t held = f >= 0 && f < mesh.frames.count ? mesh.frames[f].triangles.count / 3 : 0;
    // The triangles of earlier meshes are counted off. With meshes of 4 and 6 triangles, triangle
    // 5 becomes triangle 1 of the second mesh.
    if (t >= held) {
      t -= held;
      continue;
    }
    const MeshVertex* corner = mesh.frames[f].triangles.items + 3 * t;
    for (int32_t k = 0; k < 3; ++k, ++corner) {
      const double values[9] = {corner->x,  corner->y,  corner->z,
                                corner->u,  corner->v,  static_cast<double>(static_cast<uint32_t>(corner->colour)),
                                corner->nx, corner->ny, corner->nz};
      for (int32_t j = 0; j < 9; ++j) array.At(k, j) = values[j];
    }
    return;
  }
}
