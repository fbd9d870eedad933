// Feeds any name the program can be given to the handheld's case-insensitive
// look-up (GetNoCaseName4Input, OpenReadNoCase) on the device model, from a
// current folder at one of several depths under the model's root. Nothing
// it opens, file or folder, may lie outside the root, and a name it finds
// differs from the name asked for only in the letter case of its last part.
// Input: one byte choosing the current folder, then the name (up to a zero
// byte).

#include <dirent.h>
#include <limits.h>
#include <strings.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

#include "handheld/device/device_model.h"
#include "handheld/system/no_case_files.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

// Device folders the look-up starts from, "/" first.
constexpr const char* kFolders[] = {"/", "/mnt", "/mnt/sd", "/mnt/sd/game", "/mnt/sd/game/chars"};

std::string root;  // this machine's own name of the model's root
std::string started;  // the folder the fuzzer was started in

// Back where the fuzzer keeps its findings, then the finding.
[[noreturn]] void Fail() {
  if (chdir(started.c_str()) != 0) std::_Exit(1);
  std::abort();
}

void RequireInsideRoot(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) Fail();
  target[n] = '\0';
  const std::string path = target;
  if (path != root && path.compare(0, root.size() + 1, root + "/") != 0) Fail();
}

// The model, with every file and folder it opens checked.
class RootGuard : public DeviceModel {
 public:
  using DeviceModel::DeviceModel;
  FILE* OpenStream(const char* path, const char* mode) override {
    FILE* stream = DeviceModel::OpenStream(path, mode);
    if (stream) RequireInsideRoot(fileno(stream));
    return stream;
  }
  DIR* OpenFolder(const char* path) override {
    DIR* dir = DeviceModel::OpenFolder(path);
    if (dir) RequireInsideRoot(dirfd(dir));
    return dir;
  }
};

void WriteFile(const std::filesystem::path& path) {
  std::filesystem::create_directories(path.parent_path());
  WriteFuzzFile(path.string(), reinterpret_cast<const uint8_t*>("x"), 1);
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  started = std::filesystem::current_path().string();
  MakeFuzzFolder();
  const std::filesystem::path folder = FuzzFolder();
  // Beside the root, names a look-up must never reach, in both cases.
  WriteFile(folder / "outside.txt");
  WriteFile(folder / "OUTSIDE.TXT");
  for (const char* file : {"mnt/sd/game/chars/1.PNG", "mnt/sd/game/README", "mnt/sd/Data/sky.bmp",
                           "mnt/sd/game/exact.txt", "usr/gp2x/gp2xmenu"}) {
    WriteFile(folder / "root" / file);
  }
  root = std::filesystem::canonical(folder / "root").string();
  UseDevice(new RootGuard(root));
  // The look-up's lines are not what is fuzzed.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const std::string folder = root + kFolders[data[0] % (sizeof kFolders / sizeof kFolders[0])];
  if (chdir(folder.c_str()) != 0) Fail();
  const std::string name(reinterpret_cast<const char*>(data + 1),
                         strnlen(reinterpret_cast<const char*>(data + 1), size - 1));
  char result[kNoCaseResultSize];
  if (GetNoCaseName4Input(name.c_str(), result)) {
    const size_t last = name.rfind('/') + 1;  // 0 without a '/'
    if (std::strlen(result) != name.size() || name.compare(0, last, result, last) != 0 ||
        strcasecmp(result + last, name.c_str() + last) != 0) {
      Fail();
    }
  }
  if (FILE* stream = OpenReadNoCase(name.c_str())) std::fclose(stream);
  return 0;
}
