/*
 * Reads and writes the .ddd model file. ReadDddFile checks the magic and version, then hands the
 * header counts to PackedReader, which fills the colour table, the texture pairs and the frames in
 * that order. Before each stage it checks that the file holds the bytes, then reserves exact
 * capacity. A file without the magic goes to the text reader instead. Every failure goes through
 * Fail, which logs the message and the name and empties the mesh. WriteDddFile builds the same
 * layout through BlockWriter into a ReplacingFile and commits only after the last flush succeeds.
 */
#include "scene3d/packed_model_file.h"

#include <bit>
#include <cstring>

#include "core/little_endian.h"
#include "core/replacing_file.h"
#include "core/runtime_error.h"
#include "scene3d/model_file_record.h"
#include "scene3d/text_model_file.h"
#include "scene3d/vertex_normals.h"

namespace {

constexpr const char* kReadError = "# read error";
constexpr const char* kMallocError = "# malloc error";

constexpr int64_t kColourBytes = 4;
constexpr int64_t kPairBytes = 8;
constexpr int64_t kFrameHeaderBytes = 28;
constexpr int64_t kRecordBytes = 5;
// Records, colours and pairs are taken from the block in pieces this large.
constexpr int32_t kPieceBytes = 40960;

// A little-endian word; on a little-endian machine one load.
uint32_t LoadWord(const uint8_t* bytes) {
  // The memcpy does the load without alignment or aliasing problems; the other branch assembles
  // the bytes in little-endian order.
  if constexpr (std::endian::native == std::endian::little) {
    uint32_t value;
    std::memcpy(&value, bytes, sizeof value);
    return value;
  } else {
    return LoadLe32(bytes);
  }
}

float LoadLeFloat(const uint8_t* bytes) { return std::bit_cast<float>(LoadWord(bytes)); }

int32_t LoadLeInt(const uint8_t* bytes) { return static_cast<int32_t>(LoadWord(bytes)); }

// A header count; one whose bytes are not there reads as 0.
int32_t ReadCount(ModelFileRecord& file) {
  uint8_t bytes[4];
  return ReadFileWord(file, bytes) ? LoadLeInt(bytes) : 0;
}

// Whether count items of `each` bytes (and `reserved` bytes after them) are
// left in the file: nothing is reserved for what the file cannot hold.
bool FileHolds(const ModelFileRecord& file, int32_t count, int64_t each, int64_t reserved = 0) {
  // The product is taken in 64 bits so a count near the int32 limit cannot overflow, and a
  // negative count from a corrupt header fails. Example: 1000 records of 5 bytes with 56 bytes
  // reserved need 5056 bytes left.
  return count >= 0 && int64_t{count} * each + reserved <= file.BytesLeft();
}

enum class Outcome { kRead, kReadError, kMallocError };

// Calls take(bytes, n) for pieces of the next count items of `each` bytes.
template <typename Take>
bool ReadPieces(ModelFileRecord& file, int32_t count, int32_t each, Take take) {
  // perPiece is 10240 colours, 5120 pairs or 8192 records, and the last piece takes what is left:
  // 20000 records come as 8192, 8192 and 3616.
  const int32_t perPiece = kPieceBytes / each;
  for (int32_t done = 0; done < count;) {
    const int32_t n = count - done < perPiece ? count - done : perPiece;
    // n * each never exceeds kPieceBytes, so the product cannot overflow. A null Take or a
    // callback that returns false stops the whole read.
    const uint8_t* bytes = file.Take(static_cast<uint32_t>(n * each));
    if (!bytes || !take(bytes, n)) return false;
    done += n;
  }
  return true;
}

class PackedReader {
 public:
  PackedReader(MeshObject& mesh, ModelFileRecord& file) : mesh_(mesh), file_(file) {}

  // After the magic and the version.
  Outcome Read(int32_t frameCount, int32_t colourCount, int32_t pairCount) {
    // Each count is checked against the bytes left before anything is reserved, so a corrupt count
    // becomes a read error rather than a huge allocation.
    if (!FileHolds(file_, colourCount, kColourBytes)) return Outcome::kReadError;
    if (!ReserveExactly(mesh_.colours, colourCount)) return Outcome::kMallocError;
    if (!ReadColours(colourCount)) return Outcome::kReadError;
    if (!FileHolds(file_, pairCount, kPairBytes)) return Outcome::kReadError;
    if (!ReserveExactly(mesh_.texU, pairCount) || !ReserveExactly(mesh_.texV, pairCount)) {
      return Outcome::kMallocError;
    }
    if (!ReadPairs(pairCount)) return Outcome::kReadError;
    if (!FileHolds(file_, frameCount, kFrameHeaderBytes)) return Outcome::kReadError;
    if (!ReserveFramesExactly(mesh_.frames, frameCount)) return Outcome::kMallocError;
    for (int32_t f = 0; f < frameCount; ++f) {
      const Outcome outcome = ReadFrame(mesh_.frames[f], f, frameCount - f - 1);
      if (outcome != Outcome::kRead) return outcome;
      // The frame count grows only once a frame is read whole, so frames[0] is complete before
      // later frames are compared with it.
      mesh_.frames.count = f + 1;
    }
    return Outcome::kRead;
  }

 private:
  bool ReadColours(int32_t count) {
    return ReadPieces(file_, count, 4, [&](const uint8_t* bytes, int32_t n) {
      // Each piece appends at the current count and relies on the exact reservation made before
      // the read.
      int32_t* out = mesh_.colours.items + mesh_.colours.count;
      for (int32_t i = 0; i < n; ++i) out[i] = LoadLeInt(bytes + 4 * i);
      mesh_.colours.count += n;
      return true;
    });
  }

  bool ReadPairs(int32_t count) {
    return ReadPieces(file_, count, 8, [&](const uint8_t* bytes, int32_t n) {
      float* u = mesh_.texU.items + mesh_.texU.count;
      float* v = mesh_.texV.items + mesh_.texV.count;
      for (int32_t i = 0; i < n; ++i) {
        u[i] = LoadLeFloat(bytes + 8 * i);
        v[i] = LoadLeFloat(bytes + 8 * i + 4);
      }
      mesh_.texU.count += n;
      mesh_.texV.count += n;
      return true;
    });
  }

  // Records of a later frame: a marker where frame 0 has the same marker,
  // a vertex where it has a vertex.
  bool MatchesFirstFrame(const PackedVertex* records, int32_t first, int32_t n) const {
    const PackedVertex* reference = mesh_.frames[0].packed.items + first;
    for (int32_t i = 0; i < n; ++i) {
      // Identical colour indices always match. Otherwise both colours must be ordinary ones, or
      // both must be the same marker colour.
      if (records[i].colourIndex == reference[i].colourIndex) continue;
      const int32_t colour = mesh_.colours[records[i].colourIndex];
      const int32_t expected = mesh_.colours[reference[i].colourIndex];
      if (IsMarkerColour(colour) != IsMarkerColour(expected)) return false;
      if (IsMarkerColour(colour) && colour != expected) return false;
    }
    return true;
  }

  Outcome ReadFrame(MeshFrame& frame, int32_t f, int32_t framesAfter) {
    const uint8_t* header = file_.Take(kFrameHeaderBytes);
    if (!header) return Outcome::kReadError;
    const int32_t count = LoadLeInt(header);
    for (int a = 0; a < 3; ++a) {
      frame.offset[a] = LoadLeFloat(header + 4 + 4 * a);
      frame.scale[a] = LoadLeFloat(header + 16 + 4 * a);
    }
    // The record bytes and the headers of every frame still to come must all be left: frame 0 of 3
    // with 100 records needs 500 + 2 * 28 bytes.
    if (!FileHolds(file_, count, kRecordBytes, framesAfter * kFrameHeaderBytes)) return Outcome::kReadError;
    // Every later frame must have exactly as many records as frame 0.
    if (f > 0 && count != mesh_.frames[0].packed.count) return Outcome::kReadError;
    // The count is reset before reserving so that the pieces append from index 0.
    frame.packed.count = 0;
    if (!ReserveExactly(frame.packed, count)) return Outcome::kMallocError;
    const bool read = ReadPieces(file_, count, 5, [&](const uint8_t* bytes, int32_t n) {
      PackedVertex* out = frame.packed.items + frame.packed.count;
      uint8_t highestColour = 0;
      uint8_t highestNormal = 0;
      for (int32_t i = 0; i < n; ++i, bytes += 5) {
        // The two fields between the normal index and the colour index are not stored in the file,
        // so they start at 0.
        out[i] = PackedVertex{bytes[0], bytes[1], bytes[2], bytes[3], 0, 0, bytes[4]};
        highestNormal = bytes[3] > highestNormal ? bytes[3] : highestNormal;
        highestColour = bytes[4] > highestColour ? bytes[4] : highestColour;
      }
      // A piece is rejected before the count takes it in if any colour index lies past the colour
      // table or any normal index past the normal table.
      if (highestColour >= mesh_.colours.count || highestNormal >= kVertexNormalCount) return false;
      if (f > 0 && !MatchesFirstFrame(out, frame.packed.count, n)) return false;
      frame.packed.count += n;
      return true;
    });
    return read ? Outcome::kRead : Outcome::kReadError;
  }

  MeshObject& mesh_;
  ModelFileRecord& file_;
};

bool UnpackRawLists(MeshObject& mesh) {
  for (MeshFrame& frame : mesh.frames) {
    frame.raw.count = 0;
    if (!ReserveExactly(frame.raw, frame.packed.count)) return false;
    for (int32_t k = 0; k < frame.packed.count; ++k) UnpackRecord(mesh, frame, k, frame.raw.items[k]);
    frame.raw.count = frame.packed.count;
  }
  return true;
}

bool Fail(MeshObject& mesh, const char* message, const char* name) {
  AppendErrorLog(message);
  AppendErrorLog(name);
  // Clearing the mesh on every failure means no caller sees a partly read model.
  MeshClear(mesh, true);
  return false;
}

bool ReadTextForm(MeshObject& mesh, const char* name, bool keepRaw, int64_t buildLimit) {
  const TextModelOutcome outcome = ReadTextModel(mesh, name, buildLimit);
  if (outcome == TextModelOutcome::kMallocError) return Fail(mesh, kMallocError, name);
  if (outcome != TextModelOutcome::kRead) return Fail(mesh, kReadError, name);
  if (keepRaw && !UnpackRawLists(mesh)) return Fail(mesh, kMallocError, name);
  return true;
}

// Bytes gathered into blocks for the replacing file.
class BlockWriter {
 public:
  explicit BlockWriter(ReplacingFile& file) : file_(file) {}

  void Bytes(const void* bytes, uint32_t count) {
    const auto* in = static_cast<const uint8_t*>(bytes);
    while (count > 0) {
      // The buffer is flushed only when it is full and more bytes are waiting. A write that fills
      // it exactly keeps those bytes for the next call or the final Flush.
      if (used_ == sizeof buffer_) Flush();
      uint32_t n = static_cast<uint32_t>(sizeof buffer_) - used_;
      if (n > count) n = count;
      std::memcpy(buffer_ + used_, in, n);
      used_ += n;
      in += n;
      count -= n;
    }
  }
  void Int(int32_t value) {
    uint8_t bytes[4];
    StoreLe32(bytes, static_cast<uint32_t>(value));
    Bytes(bytes, 4);
  }
  void Float(float value) {
    uint32_t bits;
    std::memcpy(&bits, &value, sizeof bits);
    Int(static_cast<int32_t>(bits));
  }
  bool Flush() {
    // A failed write is remembered, so every later Flush also returns false. used_ is reset either
    // way so that buffering can continue.
    if (used_ > 0 && !file_.Write(buffer_, used_)) ok_ = false;
    used_ = 0;
    return ok_;
  }

 private:
  ReplacingFile& file_;
  // This 64 KiB buffer makes the writer large, and WriteDddFile creates it with new.
  uint8_t buffer_[64 * 1024];
  uint32_t used_ = 0;
  bool ok_ = true;
};

void WriteFrame(BlockWriter& out, const MeshFrame& frame) {
  out.Int(frame.packed.count);
  for (float value : frame.offset) out.Float(value);
  for (float value : frame.scale) out.Float(value);
  for (const PackedVertex& record : frame.packed) {
    // The byte order matches what ReadFrame reads: x, y, z, normal index, colour index.
    const uint8_t bytes[5] = {record.x, record.y, record.z, record.normalIndex, record.colourIndex};
    out.Bytes(bytes, 5);
  }
}

}  // namespace

bool WriteDddFile(const MeshObject& mesh, const char* name) {
  if (!FitsModelPath(name)) return false;
  ReplacingFile file;
  if (!file.Begin(name)) return false;
  auto* out = new (std::nothrow) BlockWriter(file);
  if (!out) return false;  // the replacing file leaves the old file alone
  out->Int(kPackedModelMagic);
  out->Bytes(kPackedModelVersion, 8);
  out->Int(mesh.frames.count);
  out->Int(mesh.colours.count);
  out->Int(mesh.texU.count);
  for (int32_t colour : mesh.colours) out->Int(colour);
  for (int32_t k = 0; k < mesh.texU.count; ++k) {
    out->Float(mesh.texU[k]);
    // A pair that has no v value is written with v 0, so the file always holds texU.count whole
    // pairs, as the header count says.
    out->Float(k < mesh.texV.count ? mesh.texV[k] : 0.0f);
  }
  for (const MeshFrame& frame : mesh.frames) WriteFrame(*out, frame);
  const bool written = out->Flush();
  delete out;
  if (!written) return false;  // the old file stays
  return file.Commit();
}

void LogModelMallocError(const char* name) {
  AppendErrorLog(kMallocError);
  AppendErrorLog(name);
}

bool ReadDddFile(MeshObject& mesh, const char* name, bool keepRaw, int64_t buildLimit) {
  MeshClear(mesh, true);
  ModelFileRecord file;
  if (!file.Open(name)) return false;
  uint8_t magic[4];
  // A file shorter than four bytes, or one without the magic, is closed and read again as the text
  // form.
  if (file.Read(magic, 4) != 4 || LoadLeInt(magic) != kPackedModelMagic) {
    file.Close();
    return ReadTextForm(mesh, name, keepRaw, buildLimit);
  }
  uint8_t version[8];
  const bool versionRead = file.Read(version, 8) == 8;
  // The counts are read before the version is checked. A short file reads them as 0, and the
  // version check then fails anyway.
  const int32_t frameCount = ReadCount(file);
  const int32_t colourCount = ReadCount(file);
  const int32_t pairCount = ReadCount(file);
  if (!versionRead || std::memcmp(version, kPackedModelVersion, 8) != 0) {
    AppendErrorLog("Wrong .ddd version.");
    return Fail(mesh, kReadError, name);
  }
  PackedReader reader(mesh, file);
  const Outcome outcome = reader.Read(frameCount, colourCount, pairCount);
  if (outcome == Outcome::kMallocError) return Fail(mesh, kMallocError, name);
  if (outcome == Outcome::kReadError) return Fail(mesh, kReadError, name);
  if (keepRaw && !UnpackRawLists(mesh)) return Fail(mesh, kMallocError, name);
  // This is set only after every frame and the optional raw lists are in place.
  mesh.normalsFinal = 1;
  return true;
}
