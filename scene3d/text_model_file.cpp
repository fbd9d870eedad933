/*
 * Reads a text model file into a TextModel, checks it, and turns it into the fan records of a
 * MeshObject. ReadTextModel runs the steps in order: ReadDddTextFile, then the TextModelBuildBytes
 * limit, then CornersFit, then BuildTextModelFrames and PackMeshVertices. Any failure clears the
 * mesh and reports a read or an allocation error. The file is a stream of whitespace-separated
 * tokens with # comments: a DDDA header and a version, then texture pairs, faces and frames. Each
 * section starts with its count and stops early when the file ends.
 */
#include "scene3d/text_model_file.h"

#include <cstring>

#include "core/basic_number.h"
#include "core/number_text.h"
#include "scene3d/mesh_packing.h"
#include "scene3d/model_build_bytes.h"
#include "scene3d/model_file_record.h"

namespace {

constexpr int32_t kCommentWindow = 512;
constexpr int32_t kTokenLimit = kTokenBufferSize - 1;

bool IsSeparator(int32_t byte) { return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r'; }

// The rest of a comment line: up to and including the next line feed among
// the next 512 bytes, else those 512 bytes.
void SkipComment(ModelFileRecord& file) {
  for (int32_t i = 0; i < kCommentWindow; ++i) {
    const int32_t byte = file.ReadByte();
    // A byte below 0 is the end of the file, which ends the comment too.
    if (byte < 0 || byte == '\n') return;
  }
}

int32_t CountOf(float value) {
  const int32_t n = ToInt32(value);
  // Zero, negative and NaN-derived counts all read as 0, so their section reads nothing more.
  return n > 0 ? n : 0;
}

class TokenReader {
 public:
  TokenReader(TextModel& model, ModelFileRecord& file) : model_(model), file_(file) {}

  // The next token's value; false (and 0) when the file ended before it.
  bool Next(float& value) {
    // ReadDddToken leaves an empty token only when no byte of a token came before the end of the
    // file.
    value = ReadDddToken(model_.token, file_);
    return model_.token[0] != '\0';
  }
  float NextOrZero() {
    float value = 0.0f;
    Next(value);
    return value;
  }
  const char* Text() const { return model_.token; }

 private:
  TextModel& model_;
  ModelFileRecord& file_;
};

template <typename T>
bool Append(TextModel& model, GrowArray<T>& list, const T& value) {
  // An append the allocator refuses marks the model, so ReadTextModel can report an allocation
  // error rather than a read error.
  if (AppendDoubling(list, value)) return true;
  model.outOfMemory = true;
  return false;
}

bool ReadPairs(TextModel& model, TokenReader& in) {
  const int32_t count = CountOf(in.NextOrZero());
  float u = 0.0f;
  // Each pair is u and then v; the loop ends at the count or at the end of the file, keeping the
  // pairs read so far.
  for (int32_t i = 0; i < count && in.Next(u); ++i) {
    if (!Append(model, model.texCoords, TextPair{u, in.NextOrZero()})) return false;
  }
  return true;
}

bool ReadFaces(TextModel& model, TokenReader& in) {
  const int32_t count = CountOf(in.NextOrZero());
  float r = 0.0f;
  for (int32_t i = 0; i < count && in.Next(r); ++i) {
    // A face is r, g, b, a corner count and that many vertex and texture index pairs; firstCorner
    // is the corner list's length before this face's corners go in.
    TextFace face{ToInt32(r), ToInt32(in.NextOrZero()), ToInt32(in.NextOrZero()), model.corners.count, 0};
    const int32_t corners = CountOf(in.NextOrZero());
    float vertex = 0.0f;
    for (int32_t j = 0; j < corners && in.Next(vertex); ++j) {
      const TextCorner corner{ToInt32(vertex), ToInt32(in.NextOrZero())};
      if (!Append(model, model.corners, corner)) return false;
      ++face.cornerCount;
    }
    if (!Append(model, model.faces, face)) return false;
  }
  return true;
}

bool ReadFrames(TextModel& model, TokenReader& in, bool withNormals) {
  const int32_t count = CountOf(in.NextOrZero());
  float size = 0.0f;
  for (int32_t f = 0; f < count && in.Next(size); ++f) {
    // Frames share one vertex list; each frame records where its vertices begin and counts those
    // actually read.
    TextFrame frame{model.vertices.count, 0};
    const int32_t vertices = CountOf(size);
    float x = 0.0f;
    for (int32_t i = 0; i < vertices && in.Next(x); ++i) {
      // Normals default to 0 and are read only for version 1.1 files.
      TextModelVertex v{x, in.NextOrZero(), in.NextOrZero(), 0.0f, 0.0f, 0.0f};
      if (withNormals) {
        v.nx = in.NextOrZero();
        v.ny = in.NextOrZero();
        v.nz = in.NextOrZero();
      }
      if (!Append(model, model.vertices, v)) return false;
      ++frame.vertexCount;
    }
    if (!Append(model, model.frameVertices, frame)) return false;
  }
  return true;
}

// Every corner's vertex lies in every frame, its pair in the pairs (when
// there are any).
bool CornersFit(const TextModel& model) {
  // With no frames the bound stays INT32_MAX, so only negative vertex indices are refused.
  int32_t fewestVertices = INT32_MAX;
  for (const TextFrame& frame : model.frameVertices) {
    if (frame.vertexCount < fewestVertices) fewestVertices = frame.vertexCount;
  }
  const int32_t pairs = model.texCoords.count;
  for (const TextCorner& corner : model.corners) {
    if (corner.vertex < 0 || corner.vertex >= fewestVertices) return false;
    // Without pairs the texture indices are not checked, and BuildTextModelFrames does not read
    // them.
    if (pairs > 0 && (corner.texture < 0 || corner.texture >= pairs)) return false;
  }
  return true;
}

int32_t FaceColour(const TextFace& face) {
  // Red in the low byte: r 255, g 128, b 0 gives 0x0080FF; each channel keeps only its low 8 bits.
  return (face.r & 0xFF) | (face.g & 0xFF) << 8 | (face.b & 0xFF) << 16;
}

void ReleaseRawLists(MeshObject& mesh) {
  for (MeshFrame& frame : mesh.frames) frame.raw.Release();
}

}  // namespace

float ReadDddToken(char (&buffer)[kTokenBufferSize], ModelFileRecord& file) {
  int32_t length = 0;
  bool started = false;
  for (;;) {
    const int32_t byte = file.ReadByte();
    if (byte < 0) break;
    if (byte == '#') {
      SkipComment(file);
      // A # ends a token that has started, after its comment line has been skipped.
      if (started) break;
      continue;
    }
    if (IsSeparator(byte)) {
      if (started) break;
      continue;
    }
    started = true;
    // Bytes past kTokenLimit are dropped, so a long token is cut to its first kTokenLimit
    // characters while the rest of it is still consumed.
    if (length < kTokenLimit) buffer[length++] = static_cast<char>(byte);
  }
  buffer[length] = '\0';
  return started ? ToFloat(ReadNumberText(buffer)) : 0.0f;
}

bool ReadDddTextFile(TextModel& model, const char* name) {
  ModelFileRecord file;
  if (!file.Open(name)) return false;
  TokenReader in(model, file);
  in.NextOrZero();
  // The first token must be exactly DDDA, and versions above 1.1 are refused; normals are read for
  // 1.1 and above.
  if (std::strcmp(in.Text(), "DDDA") != 0) return false;
  const float version = in.NextOrZero();
  if (version > 1.1f) return false;
  return ReadPairs(model, in) && ReadFaces(model, in) && ReadFrames(model, in, version >= 1.1f);
}

bool BuildTextModelFrames(const TextModel& model, MeshObject& mesh) {
  MeshClear(mesh, true);
  const int32_t frameCount = model.frameVertices.count;
  if (!ReserveFramesExactly(mesh.frames, frameCount)) return false;
  // Each face takes one marker record plus one record per corner, the same for every frame, so
  // each raw list is reserved once to exactly that size.
  const int32_t records = model.faces.count + model.corners.count;
  const bool textured = model.texCoords.count > 0;
  for (int32_t f = 0; f < frameCount; ++f) {
    MeshFrame& frame = mesh.frames[f];
    // The count rises before the reserve, so a frame whose reserve fails is already counted when
    // ReadTextModel clears the mesh.
    mesh.frames.count = f + 1;
    if (!ReserveExactly(frame.raw, records)) return false;
    const TextModelVertex* vertices = model.vertices.items + model.frameVertices[f].firstVertex;
    for (const TextFace& face : model.faces) {
      MeshVertex marker{};
      // A fan marker with white components opens each face's records.
      marker.colour = kFanMarker;
      marker.r = marker.g = marker.b = 1.0f;
      frame.raw.items[frame.raw.count++] = marker;
      const int32_t colour = FaceColour(face);
      for (int32_t j = 0; j < face.cornerCount; ++j) {
        const TextCorner& corner = model.corners[face.firstCorner + j];
        // Vertex indices are relative to this frame's first vertex; CornersFit has kept them below
        // the smallest frame.
        const TextModelVertex& p = vertices[corner.vertex];
        MeshVertex v{};
        v.x = p.x;
        v.y = p.y;
        v.z = p.z;
        v.nx = p.nx;
        v.ny = p.ny;
        v.nz = p.nz;
        if (textured) {
          v.u = model.texCoords[corner.texture].u;
          v.v = model.texCoords[corner.texture].v;
        }
        v.colour = colour;
        v.r = static_cast<float>(colour & 0xFF) / 255.0f;
        v.g = static_cast<float>(colour >> 8 & 0xFF) / 255.0f;
        v.b = static_cast<float>(colour >> 16 & 0xFF) / 255.0f;
        frame.raw.items[frame.raw.count++] = v;
      }
    }
  }
  return true;
}

int64_t TextModelBuildBytes(const TextModel& model) {
  int64_t triangles = 0;
  // A face of n corners makes n - 2 triangles, so a five-corner face gives 3; faces with fewer
  // than three give none.
  for (const TextFace& face : model.faces) triangles += face.cornerCount > 2 ? face.cornerCount - 2 : 0;
  const int64_t records = int64_t{model.faces.count} + model.corners.count;
  const int64_t frames = model.frameVertices.count;
  // Counts of 32 bits: the products of two fit, and the sums saturate.
  ModelShape shape;
  shape.frames = frames;
  shape.records = frames * records;
  shape.triangles = frames * triangles;
  shape.largestFrameTriangles = triangles;
  shape.tableEntries = kMaxColourEntries + 2 * records;  // the pairs of frame 0's records
  shape.unpacksRecords = true;
  return ModelBuildBytes(shape, DrawDataBytes{});
}

TextModelOutcome ReadTextModel(MeshObject& mesh, const char* name, int64_t buildLimit) {
  TextModel* model = new (std::nothrow) TextModel;
  if (!model) return TextModelOutcome::kMallocError;
  TextModelOutcome outcome = TextModelOutcome::kRead;
  if (!ReadDddTextFile(*model, name)) {
    outcome = model->outOfMemory ? TextModelOutcome::kMallocError : TextModelOutcome::kReadError;
  } else if (TextModelBuildBytes(*model) > buildLimit) {
    outcome = TextModelOutcome::kMallocError;
  } else if (!CornersFit(*model)) {
    outcome = TextModelOutcome::kReadError;
  } else if (!BuildTextModelFrames(*model, mesh)) {
    outcome = TextModelOutcome::kMallocError;
  } else if (!PackMeshVertices(mesh)) {
    // A full table means a 257th entry was refused: more colours than a
    // colour index can name.
    outcome = mesh.colours.count >= kMaxColourEntries ? TextModelOutcome::kReadError
                                                      : TextModelOutcome::kMallocError;
  }
  delete model;
  if (outcome != TextModelOutcome::kRead) {
    MeshClear(mesh, true);
    return outcome;
  }
  // Raw lists are released only on success, after packing has used them; every failure path clears
  // the whole mesh instead.
  ReleaseRawLists(mesh);
  return outcome;
}
