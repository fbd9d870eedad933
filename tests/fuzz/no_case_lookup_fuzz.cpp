// Feeds any name the program can be given to the handheld's case-insensitive
// look-up on the device model, from a current folder at one of several
// depths under the model's root, on a card whose links lead to ".", above
// the root, to this machine's folders, round in a loop and off the card.
// The name is read (GetNoCaseName4Input, OpenReadNoCase), written as the
// callers write (removed, then OpenWriteNoCase), looked up quietly
// (FindNoCaseNameQuietly) or replaced by a renamed file as a commit does,
// with the card locked or not. Nothing it opens, file or folder, may lie
// outside the root, nothing beside the root changes, a locked card keeps
// every entry, and a name it finds differs from the name asked for only in
// the letter case of its last part.
// Input: one byte choosing the current folder, one choosing the operation
// (bits 0-1) and the lock (bit 2), then the name (up to a zero byte).

#include <dirent.h>
#include <limits.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <map>
#include <set>
#include <string>

#include "handheld/device/device_model.h"
#include "handheld/system/no_case_files.h"
#include "tests/fuzz/fuzz_folder.h"

namespace {

namespace fs = std::filesystem;

// Device folders the look-up starts from, "/" first.
constexpr const char* kFolders[] = {"/", "/mnt", "/mnt/sd", "/mnt/sd/game", "/mnt/sd/game/chars"};
enum Operation { kRead, kWrite, kQuiet, kReplace };
constexpr uint8_t kLockBit = 4;
// Where a replacing write keeps its new contents: off the card.
constexpr const char* kSibling = "/tmp/sibling.new";

std::string folder;   // beside the root
std::string root;     // this machine's own name of the model's root
std::string card;     // root + "/mnt/sd"
std::string started;  // the folder the fuzzer was started in
// Entries under the root, links not followed: path, then kind and size.
using Entries = std::map<std::string, std::string>;
Entries laidOut;  // the root as laid out

// Back where the fuzzer keeps its findings, then the finding.
[[noreturn]] void Fail() {
  if (chdir(started.c_str()) != 0) std::_Exit(1);
  std::abort();
}

bool Under(const std::string& path, const std::string& top) {
  return path == top || path.compare(0, top.size() + 1, top + "/") == 0;
}

std::string FdPath(int fd) {
  char link[64];
  std::snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
  char target[PATH_MAX];
  const ssize_t n = readlink(link, target, sizeof target - 1);
  if (n <= 0) Fail();
  return std::string(target, static_cast<size_t>(n));
}

bool Writes(const char* mode) { return std::strpbrk(mode, "wa+") != nullptr; }

// The model, with every file and folder it opens checked.
class RootGuard : public DeviceModel {
 public:
  using DeviceModel::DeviceModel;
  FILE* OpenStream(const char* path, const char* mode) override {
    FILE* stream = DeviceModel::OpenStream(path, mode);
    if (!stream) return stream;
    const std::string opened = FdPath(fileno(stream));
    if (!Under(opened, root) || (cardLocked && Writes(mode) && Under(opened, card))) Fail();
    return stream;
  }
  DIR* OpenFolder(const char* path) override {
    DIR* dir = DeviceModel::OpenFolder(path);
    if (dir && !Under(FdPath(dirfd(dir)), root)) Fail();
    return dir;
  }
};

RootGuard* model = nullptr;

void WriteFile(const fs::path& path) {
  fs::create_directories(path.parent_path());
  WriteFuzzFile(path.string(), reinterpret_cast<const uint8_t*>("x"), 1);
}

void Link(const std::string& target, const std::string& name) {
  std::error_code error;
  fs::create_symlink(target, root + name, error);
  if (error) std::abort();
}

Entries RootEntries() {
  Entries entries;
  std::error_code error;
  for (fs::recursive_directory_iterator it(root, error), end; !error && it != end; it.increment(error)) {
    const fs::file_status status = it->symlink_status();
    std::string kind = std::to_string(static_cast<int>(status.type()));
    if (fs::is_regular_file(status)) kind += ":" + std::to_string(it->file_size());
    entries[it->path().string()] = kind;
  }
  return entries;
}

// The card afresh: files in both cases, and links that would lead out.
void LayOutCard() {
  std::error_code ignored;
  fs::remove_all(root, ignored);
  for (const char* file : {"mnt/sd/game/chars/1.PNG", "mnt/sd/game/README", "mnt/sd/Data/sky.bmp",
                           "mnt/sd/game/exact.txt", "usr/gp2x/gp2xmenu"}) {
    WriteFile(fs::path(root) / file);
  }
  fs::create_directories(root + "/tmp");
  Link(".", "/lnk");
  Link(".", "/mnt/sd/game/selfl");
  Link("../../../..", "/mnt/sd/game/up");
  Link(folder, "/mnt/sd/game/host");
  Link(folder + "/outside.txt", "/mnt/sd/game/Outside.Txt");
  Link("../../../../outside.txt", "/mnt/sd/game/rel");
  Link("/mnt/sd", "/mnt/sd/card");
  Link("loop", "/mnt/sd/game/loop");
  Link("/nowhere/new.txt", "/mnt/sd/game/dangle");
  Link("/tmp", "/mnt/sd/game/off");
}

// Beside the root: only what was laid there, unchanged.
void RequireNothingBesideChanged() {
  std::set<std::string> names;
  for (const fs::directory_entry& entry : fs::directory_iterator(folder)) {
    names.insert(entry.path().filename().string());
  }
  if (names != std::set<std::string>{"outside.txt", "OUTSIDE.TXT", "root"}) Fail();
  for (const char* name : {"/outside.txt", "/OUTSIDE.TXT"}) {
    std::error_code error;
    if (fs::file_size(folder + name, error) != 1 || error) Fail();
  }
}

// A name found differs from the name asked for in the case of its last part.
void RequireCaseTwin(const std::string& name, const char* found) {
  const size_t last = name.rfind('/') + 1;  // 0 without a '/'
  if (std::strlen(found) != name.size() || name.compare(0, last, found, last) != 0 ||
      strcasecmp(found + last, name.c_str() + last) != 0) {
    Fail();
  }
}

void Read(const std::string& name) {
  char result[kNoCaseResultSize];
  if (GetNoCaseName4Input(name.c_str(), result)) RequireCaseTwin(name, result);
  if (FILE* stream = OpenReadNoCase(name.c_str())) std::fclose(stream);
}

void Write(const std::string& name) {
  model->RemovePath(name.c_str());
  if (FILE* stream = OpenWriteNoCase(name.c_str())) {
    std::fputs("ww", stream);  // a size no laid-out file has
    std::fclose(stream);
  }
}

// The quiet look-up's name, as the host's libraries are given it.
void Quiet(const std::string& name) {
  char found[kNoCaseResultSize];
  if (!FindNoCaseNameQuietly(name.c_str(), found, sizeof found)) return;
  RequireCaseTwin(name, found);
  char real[PATH_MAX];
  if (realpath(model->HostPath(found).c_str(), real) && !Under(real, root)) Fail();
  if (FILE* stream = model->OpenStream(found, "r+b")) std::fclose(stream);
}

void Replace(const std::string& name) {
  FILE* sibling = model->OpenStream(kSibling, "wb");
  if (!sibling) Fail();
  std::fputs("rr", sibling);
  std::fclose(sibling);
  char found[kNoCaseResultSize];
  const bool twin = FindNoCaseNameQuietly(name.c_str(), found, sizeof found);
  if (model->RenamePath(kSibling, twin ? found : name.c_str()) != 0) model->RemovePath(kSibling);
}

// The entries on the card.
Entries OnCard(const Entries& entries) {
  Entries kept;
  for (const auto& [path, kind] : entries) {
    if (Under(path, card)) kept.emplace(path, kind);
  }
  return kept;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  started = fs::current_path().string();
  MakeFuzzFolder();
  folder = fs::canonical(FuzzFolder()).string();
  // Beside the root, names a look-up must never reach, in both cases.
  WriteFile(fs::path(folder) / "outside.txt");
  WriteFile(fs::path(folder) / "OUTSIDE.TXT");
  fs::create_directories(folder + "/root");
  root = fs::canonical(folder + "/root").string();
  card = root + "/mnt/sd";
  LayOutCard();
  laidOut = RootEntries();
  model = new RootGuard(root);
  UseDevice(model);
  // The look-up's lines are not what is fuzzed.
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2) return 0;
  const std::string at = root + kFolders[data[0] % (sizeof kFolders / sizeof kFolders[0])];
  if (chdir(at.c_str()) != 0) Fail();
  const auto operation = static_cast<Operation>(data[1] & 3);
  model->cardLocked = (data[1] & kLockBit) != 0;
  const std::string name(reinterpret_cast<const char*>(data + 2),
                         strnlen(reinterpret_cast<const char*>(data + 2), size - 2));
  switch (operation) {
    case kRead: Read(name); break;
    case kWrite: Write(name); break;
    case kQuiet: Quiet(name); break;
    case kReplace: Replace(name); break;
  }
  if (operation == kRead || operation == kQuiet) return 0;
  RequireNothingBesideChanged();
  const Entries now = RootEntries();
  // A locked card keeps every entry as it was laid out, and gains none.
  if (model->cardLocked && OnCard(now) != OnCard(laidOut)) Fail();
  // The next input starts from the card as laid out.
  if (now != laidOut) LayOutCard();
  return 0;
}
