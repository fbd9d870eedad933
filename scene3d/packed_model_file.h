#pragma once
// The .ddd model file. The packed form: little-endian, no padding:
//   int32 magic 13021975, float64 version 1.02, int32 frame count F, colour
//   count C, texture pair count T; C int32 colours (markers included); T
//   float32 pairs u, v; F frames of int32 record count N, float32 offset
//   x y z, float32 scale x y z and N records of five bytes x, y, z, normal
//   index, colour index.
// A file without the magic is read as the text form (text_model_file.h).

#include <cstdint>

#include "scene3d/mesh_object.h"
#include "scene3d/model_build_bytes.h"

inline constexpr int32_t kPackedModelMagic = 13021975;
// 1.02 as the file stores it.
inline constexpr uint8_t kPackedModelVersion[8] = {0x52, 0xB8, 0x1E, 0x85, 0xEB, 0x51, 0xF0, 0x3F};

// Writes the mesh in the packed form; the old file stays unless the new one
// was written completely. False when it cannot be created or written, or the
// name does not fit the path buffer. Tangent and bitangent indices, the raw
// and triangle lists, bounds and normalsFinal are not stored.
bool WriteDddFile(const MeshObject& mesh, const char* name);

// Empties the mesh and reads a model file of either form into it (frames,
// packed records, offsets and scales, colour table, texture coordinates),
// building no triangles. With keepRaw every frame's raw list also gets the
// unpacked records. A file that does not open answers false without a word;
// any other failure logs "# read error" (after "Wrong .ddd version." for
// another version) or "# malloc error", then the name, and leaves the mesh
// empty. A packed mesh has final normals (normalsFinal 1), a text one not.
// A text model whose load would build more than buildLimit bytes (as
// ModelBuildBytes counts it) is a malloc error, found before anything is
// built; a packed one is bounded by its file.
bool ReadDddFile(MeshObject& mesh, const char* name, bool keepRaw, int64_t buildLimit = kModelBuildLimit);

// Logs what a model load that ran out of memory logs: "# malloc error",
// then the name.
void LogModelMallocError(const char* name);
