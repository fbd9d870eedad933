// The world file: an INI text (";DDW" at its start) naming images and
// models, which become one object slot of many meshes with its own textures.
//   [textures] count=N, 1=... N=...      [objects] count=M, 1=... M=...,
//   and per model i the texture numbers "<i>ta" and "<i>tb", counted from 1.
#include <cstdio>
#include <cstring>
#include <new>

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "core/ini_document.h"
#include "core/pakette_archive.h"
#include "desktop/image/read_image_file.h"
#include "scene3d/model_file_record.h"
#include "scene3d/packed_model_file.h"
#include "scene3d/zuvazede3z.h"

namespace {

// A number of the document: its value's leading decimal number truncated
// toward zero, 0 when missing.
int32_t NumberOf(const IniDocument& document, const char* section, const char* key) {
  return ToInt32(document.GetValue(section, key).ToNumber());
}

// A count, cut to the lines its section has: no count can ask for more
// entries than the file names.
int32_t CountOf(const IniDocument& document, const char* section) {
  const int32_t count = NumberOf(document, section, "count");
  const IniSection* found = document.Section(section);
  if (count <= 0 || !found) return 0;
  return count < found->pairs.count ? count : found->pairs.count;
}

// The world's folder: its path up to and including the last '/' or '\'.
size_t FolderLength(const char* path) {
  for (size_t i = std::strlen(path); i > 0; --i) {
    if (path[i - 1] == '/' || path[i - 1] == '\\') return i;
  }
  return 0;
}

// Entry i of the section, joined to the folder and resolved through the
// media archive into out; false when it names nothing that opens.
bool ResolveEntry(const IniDocument& document, const char* section, int32_t i, const char* path,
                  size_t folderLength, char (&out)[kModelPathLimit]) {
  const BasicString name = document.GetValue(section, BasicString(i).GetText());
  const size_t nameLength = std::strlen(name.GetText());
  out[0] = '\0';
  if (folderLength + nameLength >= kModelPathLimit) return false;
  char joined[kModelPathLimit];
  std::memcpy(joined, path, folderLength);
  std::memcpy(joined + folderLength, name.GetText(), nameLength + 1);
  return ResolvePaketteFile(engineSettings.mediaArchive, joined, out, sizeof out) != 0;
}

// A texture number of the file, counted from 1, as an index into the
// world's N textures; -1 (no texture) for one that names none.
int32_t TextureIndex(const IniDocument& document, int32_t model, const char* suffix, int32_t textures) {
  char key[32];
  std::snprintf(key, sizeof key, "%d%s", model, suffix);
  int32_t index = NumberOf(document, "objects", key);
  if (index >= 1) --index;
  return index < textures ? index : -1;
}

// What is left of a world's bound when its next picture is read: the
// readers ask from the picture's header, before decoding it, whether its
// load fits.
class WorldPictureRoom final : public ImageRoom {
 public:
  WorldPictureRoom(const Zuvazede3Z& scene, int64_t room) : scene_(scene), room_(room) {}
  bool Fits(int64_t width, int64_t height) const override {
    held = scene_.WorldTextureHeldBytes(width, height);
    refused = scene_.WorldTextureBytes(width, height) > room_;
    return !refused;
  }

  mutable int64_t held = 0;  // the picture's texture, once asked
  mutable bool refused = false;

 private:
  const Zuvazede3Z& scene_;
  int64_t room_;
};

}  // namespace

bool Zuvazede3Z::LoadWorldFile(const char* path, ObjectSlot& slot, int32_t keyColour) {
  slot.loaded = 1;
  slot.isWorld = 1;
  IniDocument* document = new (std::nothrow) IniDocument;
  if (!document) return true;
  // The path is the one LOADOBJECT resolved: read as it is, for a second
  // look-up in the archive would delete an extracted world first.
  if (FitsModelPath(path)) document->LoadFromPath(path);
  const size_t folderLength = FitsModelPath(path) ? FolderLength(path) : 0;
  char resolved[kModelPathLimit];

  const int32_t textureCount = CountOf(*document, "textures");
  if (textureCount > 0 && GrowPlainArray(slot.textures, textureCount)) {
    for (int32_t i = 0; i < textureCount; ++i) slot.textures.items[i] = 0;
    slot.textures.count = textureCount;
  }
  // What the entries hold together, pictures and models as loaded, stays
  // within the world's bound, each entry checked against what is left for
  // all it builds while it loads; an entry past that is refused and the
  // world goes on without it.
  const int64_t bound = WorldLimit();
  int64_t held = 0;
  for (int32_t i = 1; i <= slot.textures.count; ++i) {
    if (!ResolveEntry(*document, "textures", i, path, folderLength, resolved)) continue;
    RgbaImage image;
    const WorldPictureRoom pictureRoom(*this, bound - held);
    if (ReadImageFile(image, resolved, keyColour, &pictureRoom)) {
      slot.textures[i - 1] = MakeWorldTexture(image);
      if (slot.textures[i - 1] != 0) held += pictureRoom.held;
    } else if (pictureRoom.refused) {
      LogModelMallocError(resolved);
    }
  }

  const int32_t modelCount = CountOf(*document, "objects");
  if (modelCount > 0 && ResizeMeshArray(slot.meshes, modelCount)) slot.meshes.count = modelCount;
  for (int32_t i = 1; i <= slot.meshes.count; ++i) {
    MeshObjectX& mesh = slot.meshes[i - 1];
    mesh.Clear(true);
    // A model may build what is left, and no more than any model: a text
    // model past that is refused before it is built.
    const int64_t left = bound - held;
    if (ResolveEntry(*document, "objects", i, path, folderLength, resolved)) {
      ReadDddFile(mesh, resolved, false, left < kModelBuildLimit ? left : kModelBuildLimit);
    }
    mesh.textureA = TextureIndex(*document, i, "ta", slot.textures.count);
    mesh.textureB = TextureIndex(*document, i, "tb", slot.textures.count);
    if (mesh.frames.count == 0) {
      PrepareMesh(mesh);  // nothing read, nothing to count
    } else {
      const int64_t bytes = PrepareReadMesh(mesh, resolved, left < BuildLimit() ? left : BuildLimit());
      if (bytes > 0) held += bytes;
    }
  }
  delete document;
  return true;
}
