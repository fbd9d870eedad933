#pragma once
// The text form of the .ddd model file: tokens separated by blanks, tabs,
// CR and LF; '#' ends a token and starts a comment to the end of the line
// (looked for within 512 bytes). In token order:
//   "DDDA", version (1.1 or below; 1.1 adds normals), T, T pairs u v,
//   P, P faces of r g b n and n corners (vertex index, texture index),
//   F, F frames of V and V vertices x y z (and nx ny nz from 1.1).
// Faces become triangle fans, the same records in every frame.

#include <cstdint>

#include "core/grow_array.h"
#include "scene3d/mesh_object.h"

class ModelFileRecord;

inline constexpr int32_t kTokenBufferSize = 1024;

struct TextPair {
  float u, v;
};

struct TextCorner {
  int32_t vertex;
  int32_t texture;
};

struct TextFace {
  int32_t r, g, b;
  int32_t firstCorner;  // into TextModel::corners
  int32_t cornerCount;
};

struct TextModelVertex {
  float x, y, z;
  float nx, ny, nz;
};

struct TextFrame {
  int32_t firstVertex;  // into TextModel::vertices
  int32_t vertexCount;
};

struct TextModel {
  char token[kTokenBufferSize] = {};
  GrowArray<TextFace> faces{128, 512};
  GrowArray<TextPair> texCoords{128, 512};
  GrowArray<TextFrame> frameVertices{128, 512};
  GrowArray<TextCorner> corners{128, 512};
  GrowArray<TextModelVertex> vertices{128, 512};
  bool outOfMemory = false;
};

// The next token: its text (at most 1023 bytes kept, the rest read and
// dropped), NUL-terminated, in buffer, and its value as a float; an empty
// buffer and 0 when the file ends before a token.
float ReadDddToken(char (&buffer)[kTokenBufferSize], ModelFileRecord& file);

// Parses the file into the model; false when it does not open, its first
// token is not "DDDA", its version is above 1.1 or memory ran out. A file
// cut short yields fewer entries; nothing is added past its end.
bool ReadDddTextFile(TextModel& model, const char* name);

// The mesh (emptied first) gets one frame per model frame, each with a fan
// marker and the corners of every face in its raw list. False when memory
// ran out.
bool BuildTextModelFrames(const TextModel& model, MeshObject& mesh);

enum class TextModelOutcome { kRead, kReadError, kMallocError };

// What the model's load builds as ModelBuildBytes counts it, nothing made
// to draw it: frames repeat the face list, so a small file can name
// billions of records.
int64_t TextModelBuildBytes(const TextModel& model);

// Reads a text model file into the mesh, packed: a corner naming a vertex
// outside any frame or a pair outside T (T > 0) and more than 256 colour
// entries are read errors; a model that would build more than buildLimit
// bytes (checked before anything is built), or no memory, a malloc error.
TextModelOutcome ReadTextModel(MeshObject& mesh, const char* name, int64_t buildLimit);
