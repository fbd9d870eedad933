#include "handheld/system/no_case_files.h"

#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

#include "core/descriptor_access.h"
#include "handheld/device/handheld_device.h"

namespace {

struct SplitName {
  std::string folder;     // "." for a name without '/'
  std::string component;  // after the last '/'
  bool hasFolder;
};

SplitName Split(const char* name) {
  const char* slash = std::strrchr(name, '/');
  if (!slash) return {".", name, false};
  return {std::string(name, static_cast<size_t>(slash - name)), slash + 1, true};
}

// Offers take the entries of the folder equal to the component ignoring
// ASCII case, in listing order, until it answers true; false when none did
// or the folder cannot be listed (listed set false).
template <typename Take>
bool AnyTwin(const SplitName& split, bool* listed, Take take) {
  DIR* dir = ActiveDevice().OpenFolder(split.folder.c_str());
  *listed = dir != nullptr;
  if (!dir) return false;
  bool taken = false;
  while (const dirent* e = readdir(dir)) {
    if (strcasecmp(e->d_name, split.component.c_str()) == 0 && take(e->d_name)) {
      taken = true;
      break;
    }
  }
  closedir(dir);
  return taken;
}

// The first entry of the folder equal to the component ignoring ASCII case.
bool FindTwin(const SplitName& split, std::string* entry, bool* listed) {
  return AnyTwin(split, listed, [entry](const char* name) {
    *entry = name;
    return true;
  });
}

bool IsSameFile(const struct stat& a, const struct stat& b) {
  return a.st_dev == b.st_dev && a.st_ino == b.st_ino;
}

std::string Joined(const SplitName& split, const std::string& entry) {
  return split.hasFolder ? split.folder + "/" + entry : entry;
}

bool OpensForReading(const char* name) {
  FILE* stream = OpenFileStream(name, "rb");
  if (!stream) return false;
  std::fclose(stream);
  return true;
}

bool CopyInto(const std::string& path, char* out, size_t outSize) {
  if (path.size() + 1 > outSize) return false;
  std::memcpy(out, path.c_str(), path.size() + 1);
  return true;
}

}  // namespace

FILE* OpenFileStream(const char* path, const char* mode) {
  // The device's open does not wait; what it opened is told afterwards, so
  // a pipe put under the name after any look-up is refused all the same.
  FILE* stream = ActiveDevice().OpenStream(path, mode);
  struct stat info;
  if (stream && (fstat(fileno(stream), &info) != 0 ||
                 (!S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)))) {
    std::fclose(stream);
    errno = ENXIO;
    return nullptr;
  }
  return stream;
}

FILE* OpenWritableStream(const char* path) {
  FILE* stream = OpenFileStream(path, "r+b");
  if (stream && (!IsRegularFile(fileno(stream)) || !OwnerMayWrite(fileno(stream)))) {
    std::fclose(stream);
    stream = nullptr;
  }
  return stream;
}

int GetNoCaseName4Input(const char* name, char* result) {
  if (!name || std::strlen(name) >= kNoCaseResultSize) {
    std::printf("GetNoCaseName4Input - bailing out\n");
    return 0;
  }
  if (OpensForReading(name)) {
    std::memcpy(result, name, std::strlen(name) + 1);
    return 1;
  }
  std::printf("fopen(\"%s\", \"rb\") failed.\n", name);
  const SplitName split = Split(name);
  if (split.hasFolder) std::printf("internal error: relative pathname and non-matching case sensitivity\n");
  std::string entry;
  bool listed = false;
  if (FindTwin(split, &entry, &listed)) {
    // Never longer than the name: the twin differs in case only.
    const std::string path = Joined(split, entry);
    std::printf("can open(\"%s\") luckily\n", path.c_str());
    CopyInto(path, result, kNoCaseResultSize);
    return 1;
  }
  if (!listed) {
    std::printf("cannot read directory %s - watch case sensitivity for directory names!\n",
                split.folder.c_str());
  }
  std::printf("GetNoCaseName4Input - bailing out\n");
  return 0;
}

FILE* OpenReadNoCase(const char* name) {
  char path[kNoCaseResultSize];
  if (!GetNoCaseName4Input(name, path)) return nullptr;
  return OpenFileStream(path, "rb");
}

FILE* OpenWriteNoCase(const char* name) {
  char path[kNoCaseResultSize];
  if (GetNoCaseName4Input(name, path)) {
    // Emptied where it is, and only when the running user may write it.
    if (FILE* stream = OpenWritableStream(path)) {
      if (ftruncate(fileno(stream), 0) == 0) return stream;
      std::fclose(stream);
    }
    // A file found that may not be written stays as it was: nothing opens.
    struct stat info;
    if (ActiveDevice().StatPath(path, &info) == 0 && S_ISREG(info.st_mode)) {
      std::printf("ok, write mode - simply fopen now (0)\n");
      std::printf("can't write to file: %s\n", name);
      return nullptr;
    }
  }
  FILE* stream = name ? OpenFileStream(name, "wb") : nullptr;
  std::printf("ok, write mode - simply fopen now (%d)\n", stream ? 1 : 0);
  if (!stream && name) stream = OpenFileStream(name, "wb");
  if (!stream) std::printf("can't write to file: %s\n", name ? name : "");
  return stream;
}

bool FindNoCaseNameQuietly(const char* name, char* out, size_t outSize) {
  if (!name || !*name) return false;
  struct stat info;
  if (ActiveDevice().StatPath(name, &info) == 0) return CopyInto(name, out, outSize);
  const SplitName split = Split(name);
  std::string entry;
  bool listed = false;
  return FindTwin(split, &entry, &listed) && CopyInto(Joined(split, entry), out, outSize);
}

bool NameOrTwinIs(const char* name, const struct stat& info) {
  if (!name || !*name) return false;
  HandheldDevice& device = ActiveDevice();
  struct stat found;
  if (device.LinkStatPath(name, &found) == 0 && IsSameFile(found, info)) return true;
  const SplitName split = Split(name);
  bool listed = false;
  return AnyTwin(split, &listed, [&](const char* entry) {
    return split.component != entry && device.StatPath(Joined(split, entry).c_str(), &found) == 0 &&
           IsSameFile(found, info);
  });
}
