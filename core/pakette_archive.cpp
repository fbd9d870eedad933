#include "core/pakette_archive.h"

#include <cstdio>
#include <cstring>
#include <new>
#include <string>

#include "core/ascii_case.h"
#include "core/engine_settings.h"
#include "core/little_endian.h"
#include "core/pakette_codec.h"
#include "core/replacing_file.h"
#include "core/system_files.h"
#include "core/temp_folder.h"

namespace {

constexpr int32_t kTrailerSize = 7;
constexpr size_t kMaxNameLength = 255;

struct DirectoryEntry {
  char name[kMaxNameLength + 1];
  uint8_t nameLength;
  int32_t dataOffset;
  int32_t storedSize;
};

bool ReadInt32(SystemFile* file, int32_t* value) {
  uint8_t b[4];
  if (ReadFromFile(file, b, 4) != 4) return false;
  *value = static_cast<int32_t>(LoadLe32(b));
  return true;
}

// One directory entry; false at the end of the list or on a short read.
bool ReadEntry(SystemFile* file, DirectoryEntry* entry) {
  if (ReadFromFile(file, &entry->nameLength, 1) != 1 || entry->nameLength == 0) return false;
  if (ReadFromFile(file, entry->name, entry->nameLength) != entry->nameLength) return false;
  entry->name[entry->nameLength] = '\0';
  return ReadInt32(file, &entry->dataOffset) && ReadInt32(file, &entry->storedSize);
}

// The request's part compared with member names: after the last separator.
const char* LastComponent(const char* name) {
  const char* last = name;
  for (const char* p = name; *p; ++p) {
    if (*p == '/' || *p == '\\') last = p + 1;
  }
  return last;
}

bool CopyPath(const char* path, char* out, size_t outSize) {
  const size_t n = std::strlen(path);
  if (n + 1 > outSize) return false;
  if (out != path) std::memmove(out, path, n + 1);
  return true;
}

int32_t NotFound(char* out, size_t outSize) {
  if (out && outSize > 0) out[0] = '\0';
  return 0;
}

// A miss the handheld does not print: the archive is no archive.
constexpr int kSilently = -1;

#ifdef QUORRAL_HANDHELD
// The handheld prints why a medium is missing (0: the reader is disabled,
// 1: the archive does not open, 2: no archive is named, 3: no such member
// or an unreadable directory) and answers the empty path.
int32_t Missing(int reason, const std::string& request, char* out, size_t outSize) {
  if (reason != kSilently) std::printf("can't open(%d): %s\n", reason, request.c_str());
  return NotFound(out, outSize);
}
// It uses whatever a member decodes to, complete or not.
constexpr bool kPartialMembersServe = true;
#else
int32_t Missing(int reason, const std::string&, char* out, size_t outSize) {
  return reason == 3 ? NotFound(out, outSize) : 0;
}
constexpr bool kPartialMembersServe = false;
#endif

// Where the archive's offsets count from.
int64_t Position(int64_t offset, bool fromEnd, int64_t fileLength) {
  return fromEnd ? fileLength + offset : offset;
}

// The stored bytes of the member, read whole after checking they lie in
// the file; null when they do not or cannot be read.
uint8_t* ReadStoredMember(SystemFile* file, const DirectoryEntry& entry, bool fromEnd,
                          int64_t fileLength) {
  const int64_t start = Position(entry.dataOffset, fromEnd, fileLength);
  if (entry.storedSize < 4 || start < 0 || start + entry.storedSize > fileLength) return nullptr;
  if (!SeekFile(file, start, SeekFrom::kStart)) return nullptr;
  uint8_t* stored = new (std::nothrow) uint8_t[static_cast<size_t>(entry.storedSize)];
  if (!stored) return nullptr;
  const uint32_t size = static_cast<uint32_t>(entry.storedSize);
  if (ReadFromFile(file, stored, size) != size) {
    delete[] stored;
    return nullptr;
  }
  return stored;
}

// The letters an extracted file's name starts with.
constexpr size_t kExtractionTagLength = 5;
// The longest name a folder holds, on both programs' file systems.
constexpr size_t kLongestFileName = 255;
// An extension longer than this is no extension a loader goes by.
constexpr size_t kLongestKeptExtension = 16;

// The member's name, or, where the letters before it would take it past
// what a folder holds, a shorter one of its own: its start, '~', eight hex
// digits of the whole name (FNV-1a), and its extension, which loaders go by.
std::string ExtractedMemberName(const DirectoryEntry& entry) {
  const std::string name(entry.name, entry.nameLength);
  const size_t room = kLongestFileName - kExtractionTagLength;
  if (name.size() <= room) return name;
  uint32_t hash = 2166136261u;
  for (const char c : name) hash = (hash ^ static_cast<uint8_t>(c)) * 16777619u;
  char digits[10];
  std::snprintf(digits, sizeof digits, "~%08X", static_cast<unsigned>(hash));
  const size_t dot = name.rfind('.');
  const std::string extension = dot != std::string::npos && name.size() - dot <= kLongestKeptExtension
                                    ? name.substr(dot)
                                    : std::string();
  return name.substr(0, room - std::strlen(digits) - extension.size()) + digits + extension;
}

// "pk", the reader's letter, two letters from the member's offset and size,
// then its name. Each reader has names of its own: a miss on one deletes its
// own last file and never the one the other reader handed out.
std::string ExtractionPath(const PaketteArchive* reader, const DirectoryEntry& entry) {
  const std::string folder = PrivateTemporaryFolder();
  if (folder.empty()) return folder;
  const char tag = reader == engineSettings.musicArchive ? 'm' : 't';
  const char first = static_cast<char>('A' + static_cast<uint8_t>(entry.dataOffset) % 26);
  const char second = static_cast<char>('A' + static_cast<uint8_t>(entry.storedSize) % 26);
  return folder + "pk" + tag + first + second + ExtractedMemberName(entry);
}

// Writes the decoded member; on any failure no file is left behind, and a
// file made but not completed is said as a write that cannot open. A file
// of the name that the user may not write stays, as every write leaves it.
bool WriteExtractedFile(const std::string& path, const PaketteCodec& codec) {
  ReplacingFile file;
  if (!file.Begin(path.c_str())) return false;
  const uint32_t size = static_cast<uint32_t>(codec.outputLength);
  if (size != 0 && !file.Write(codec.output, size)) {
    file.Abandon();
    ReportWriteOpen(path.c_str(), true, false);
    return false;
  }
  return file.Commit();
}

// Looks the component up in the open archive and extracts the first match.
int32_t ExtractMember(PaketteArchive* reader, SystemFile* archive, const std::string& request,
                      const char* component, char* out, size_t outSize) {
  const int64_t length = FileLength(archive);
  char magic[3];
  int32_t dirOffset = 0;
  if (length < kTrailerSize || !SeekFile(archive, length - kTrailerSize, SeekFrom::kStart) ||
      ReadFromFile(archive, magic, 3) != 3) {
    CloseFile(archive);
    return Missing(3, request, out, outSize);
  }
  if (std::memcmp(magic, "pkX", 3) != 0) {
    reader->enabled = 0;
    CloseFile(archive);
    return Missing(kSilently, request, out, outSize);
  }
  if (!ReadInt32(archive, &dirOffset)) {
    CloseFile(archive);
    return Missing(3, request, out, outSize);
  }
  const bool fromEnd = dirOffset < 0;
  const int64_t dirStart = Position(dirOffset, fromEnd, length);
  const size_t componentLength = std::strlen(component);
  DirectoryEntry entry;
  bool found = false;
  if (dirStart >= 0 && dirStart <= length && SeekFile(archive, dirStart, SeekFrom::kStart)) {
    while (!found && ReadEntry(archive, &entry)) {
      // Equal to a bare name component, so a member name can hold no
      // separator and never names another folder.
      found = entry.nameLength == componentLength &&
              EqualIgnoringAsciiCase(entry.name, component, componentLength);
    }
  }
  uint8_t* stored = found ? ReadStoredMember(archive, entry, fromEnd, length) : nullptr;
  CloseFile(archive);
  if (!stored) return Missing(3, request, out, outSize);

  PaketteCodec codec;
  codec.Decode(stored, entry.storedSize);
  delete[] stored;
  const std::string path = ExtractionPath(reader, entry);
  if ((codec.Failed() && !kPartialMembersServe) || path.empty() ||
      path.size() >= sizeof reader->lastTempFile ||
      path.size() + 1 > outSize || !WriteExtractedFile(path, codec)) {
    return NotFound(out, outSize);
  }
  std::memcpy(reader->lastTempFile, path.c_str(), path.size() + 1);
  std::memcpy(out, path.c_str(), path.size() + 1);
  return 1;
}

void AimReader(PaketteArchive* reader, const BasicString& archiveName) {
  if (!reader) return;
  reader->enabled = 1;
  reader->DeleteLastTempFile();
  // A path too long for the field is dropped rather than cut into another name.
  const uint32_t n = archiveName.Length();
  const bool fits = n < sizeof reader->archivePath;
  std::memcpy(reader->archivePath, fits ? archiveName.GetText() : "", fits ? n + 1 : 1);
}

}  // namespace

void PaketteArchive::DeleteLastTempFile() {
  if (lastTempFile[0] != '\0') DeleteFileByName(lastTempFile);
  lastTempFile[0] = '\0';
}

void SetPaketteNames(const BasicString& mediaArchiveName, const BasicString& musicArchiveName) {
  AimReader(engineSettings.mediaArchive, mediaArchiveName);
  AimReader(engineSettings.musicArchive, musicArchiveName);
}

int32_t ResolvePaketteFile(PaketteArchive* reader, const char* name, char* out, size_t outSize) {
  if (reader) reader->DeleteLastTempFile();
  if (!name || !*name) return NotFound(out, outSize);

  if (SystemFile* file = OpenFileForSharedReading(name)) {
    CloseFile(file);
    return CopyPath(name, out, outSize) ? 1 : 0;
  }
  // out may be the name's own buffer: the request is kept apart.
  const std::string request(name);
  if (!reader || !reader->enabled) return Missing(0, request, out, outSize);
  if (reader->archivePath[0] == '\0') {
    reader->enabled = 0;
    return Missing(2, request, out, outSize);
  }
  SystemFile* archive = OpenFileForSharedReading(reader->archivePath);
  if (!archive) {
    reader->enabled = 0;
    return Missing(1, request, out, outSize);
  }
  // A component longer than any member name cannot match.
  const char* last = LastComponent(request.c_str());
  char component[kMaxNameLength + 2] = {};
  std::strncpy(component, last, kMaxNameLength + 1);
  return ExtractMember(reader, archive, request, component, out, outSize);
}
