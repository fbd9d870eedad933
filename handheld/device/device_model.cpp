/*
 * Simulates the handheld on the host. Every device name goes through Reach, which walks it under
 * the root folder with WalkUnderRoot and returns both the host path to hand the C library and the
 * device path that Locked tests against the card lock. Special nodes open as simulated descriptors
 * numbered from nextNode_ and kept in nodes_, so ReadNode, ControlNode, CloseNode and the two map
 * calls can tell them from host descriptors. One anonymous mapping backs the upper memory and is
 * shared by the display and blitter models made in the constructor. Shell commands and program
 * replacements only append lines to the record file under the root.
 */
#include "handheld/device/device_model.h"

#include <fcntl.h>
#include <limits.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <vector>

#include "core/private_folder.h"
#include "handheld/device/device_paths.h"

namespace {

constexpr const char* kMemoryNode = "/dev/mem";
constexpr const char* kButtonNode = "/dev/GPIO";
constexpr const char* kTouchNode = "/dev/touchscreen/wm97xx";
constexpr const char* kDriveNode = "/dev/hda";
constexpr const char* kRandomNode = "/dev/urandom";
// A button read hands over at most this many bytes of the 32-bit word, or kShortButtonRead when
// buttonReadsShort is set.
constexpr uint32_t kButtonWordBytes = 4;
constexpr uint32_t kShortButtonRead = 2;

// "/proc/self/exe" or "/proc/<digits>/exe".
bool IsProgramLink(const char* path) {
  const char* prefix = "/proc/";
  // After "/proc/" comes either "self" or at least one digit, then exactly "/exe": "/proc/12/exe"
  // matches, while "/proc//exe" and "/proc/self/exe/" do not.
  if (std::strncmp(path, prefix, 6) != 0) return false;
  const char* p = path + 6;
  if (std::strncmp(p, "self", 4) == 0) {
    p += 4;
  } else {
    if (*p < '0' || *p > '9') return false;
    while (*p >= '0' && *p <= '9') ++p;
  }
  return std::strcmp(p, "/exe") == 0;
}

std::string OwnProgramFile() {
  char path[PATH_MAX];
  // One byte is kept back because readlink writes no terminator; a failed read gives an empty
  // string, which leaves programPath empty.
  const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
  return n > 0 ? std::string(path, static_cast<size_t>(n)) : std::string();
}

// A shell command's words, split at blanks.
std::vector<std::string> Words(const std::string& command) {
  std::vector<std::string> words;
  std::istringstream in(command);
  // Extraction skips any run of whitespace, so "insmod  a.o" still gives two words.
  for (std::string word; in >> word;) words.push_back(word);
  return words;
}

std::string BaseName(const std::string& path) {
  // Without a slash the whole path is the name; a trailing slash gives an empty name.
  const size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool OpensForWriting(const char* mode) {
  // A null mode counts as reading; a 'w', 'a' or '+' anywhere counts as writing, so "r+" is a
  // write.
  return mode && (std::strchr(mode, 'w') || std::strchr(mode, 'a') || std::strchr(mode, '+'));
}

// The open(2) flags of an fopen mode; -1 for a mode fopen refuses.
int OpenFlags(const char* mode) {
  if (!mode) return -1;
  int flags = 0;
  switch (mode[0]) {
    case 'r':
      flags = O_RDONLY;
      break;
    case 'w':
      flags = O_WRONLY | O_CREAT | O_TRUNC;
      break;
    case 'a':
      flags = O_WRONLY | O_CREAT | O_APPEND;
      break;
    default:
      return -1;
  }
  // '+' swaps write-only for read-write, so "a+" becomes O_RDWR|O_CREAT|O_APPEND; 'x' and 'e' add
  // O_EXCL and O_CLOEXEC wherever they appear.
  if (std::strchr(mode, '+')) flags = (flags & ~O_WRONLY) | O_RDWR;
  if (std::strchr(mode, 'x')) flags |= O_EXCL;
  if (std::strchr(mode, 'e')) flags |= O_CLOEXEC;
  return flags;
}

// fopen, but the open never waits: a named pipe without its other end, or
// a device, opens (or fails) at once; the stream then reads and writes as
// fopen's would.
FILE* OpenWithoutWaiting(const std::string& host, const char* mode) {
  const int flags = OpenFlags(mode);
  if (flags < 0) {
    errno = EINVAL;
    return nullptr;
  }
  // O_NONBLOCK is there only so the open itself returns at once; 0666 is narrowed by the process
  // umask when a file is created.
  const int fd = open(host.c_str(), flags | O_NONBLOCK, 0666);
  if (fd < 0) return nullptr;
  // Clearing O_NONBLOCK straight after makes later reads and writes block as a stream from fopen
  // would.
  fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) & ~O_NONBLOCK);
  FILE* stream = fdopen(fd, mode);
  if (!stream) {
    // errno is kept across close so the caller sees fdopen's failure, not close's.
    const int error = errno;
    close(fd);
    errno = error;
  }
  return stream;
}

// "quorral-handheld-<uid>" in the temporary folder when it is the user's
// own and nobody else may write it (narrowed to the user alone where others
// could look in); else the user's own folder beside it that an earlier run
// made, or one made now, so that nobody else can plant a file or a link in
// the root. Where the root is not the usual folder, the run says so.
std::string FallbackRoot() {
  // An empty TMPDIR counts as unset; with uid 1000 and no TMPDIR the usual folder is
  // "/tmp/quorral-handheld-1000".
  const char* tmp = std::getenv("TMPDIR");
  const std::string usual = std::string(tmp && *tmp ? tmp : "/tmp") + "/quorral-handheld-" +
                            std::to_string(getuid());
  if (TakeUsualFolder(usual)) return usual;
  const std::string fresh = FreshFolder(usual);
  // Where none can be had, a root that can never be a folder: every name
  // fails.
  if (fresh.empty()) return "/dev/null/quorral-handheld";
  std::fprintf(stderr, "The device's root is %s\n", fresh.c_str());
  return fresh;
}

}  // namespace

// Trailing slashes go but a lone "/" stays, so "/srv/dev//" becomes "/srv/dev" and the prefix
// tests in DevicePath and DeviceFolder compare one spelling.
DeviceModel::DeviceModel(std::string root, DeviceClock* clock)
    : root_(std::move(root)), clock_(clock ? clock : &systemClock_) {
  while (root_.size() > 1 && root_.back() == '/') root_.pop_back();
  // This machine's own name of the root, as its current folder is told.
  char real[PATH_MAX];
  // When realpath fails, for instance for a root that does not exist, the stripped name is kept.
  if (!root_.empty() && realpath(root_.c_str(), real)) root_ = real;
  // Ticks counts from this reading, so it starts near zero when the model is built.
  startMicroseconds_ = clock_->Microseconds();
  // Pages are given only when touched, so the 32 MB cost what is used.
  void* block = mmap(nullptr, kUpperMemoryBytes, PROT_READ | PROT_WRITE,
                     MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
  // When the mapping fails, memory_ is null and both models get a size of 0; "/dev/mem" and
  // MapMemory then refuse.
  memory_ = block == MAP_FAILED ? nullptr : static_cast<uint8_t*>(block);
  const uint32_t size = memory_ ? kUpperMemoryBytes : 0;
  display_ = std::make_unique<DisplayModel>(memory_, kUpperMemoryPhysical, size);
  blitter_ = std::make_unique<BlitterModel>(memory_, kUpperMemoryPhysical, size);
  // Unwritten bytes of the memory read 0xFF.
  std::vector<uint8_t>& identity = display_->bus.memory;
  // Replaces the bus memory with 0xFF bytes up to kIdentityMemoryAddress, then the identity's
  // characters without a terminator: 0x20 + 24 = 56 bytes in all.
  identity.assign(kIdentityMemoryAddress, 0xFF);
  identity.insert(identity.end(), kModelIdentity, kModelIdentity + std::strlen(kModelIdentity));
}

DeviceModel::~DeviceModel() {
  if (memory_) munmap(memory_, kUpperMemoryBytes);
}

std::unique_ptr<DeviceModel> DeviceModel::FromEnvironment(DeviceClock* clock) {
  const std::string own = OwnProgramFile();
  std::string root;
  if (const char* named = std::getenv(kDeviceRootVariable); named && *named) {
    root = named;
  } else if (const size_t at = own.find("/mnt/sd/"); at != std::string::npos) {
    root = own.substr(0, at);
  } else {
    root = FallbackRoot();
  }
  auto model = std::make_unique<DeviceModel>(root, clock);
  // Set after construction so that it uses the resolved root_; the example above gives
  // "/mnt/sd/game/run".
  model->programPath = model->DevicePath(own);
  return model;
}

std::string DeviceModel::HostPath(const char* path) {
  Reached at;
  // The last link is followed; an empty string means the name leads nowhere, with errno set by
  // Reach.
  return Reach(path, true, &at) ? at.host : std::string();
}

size_t DeviceModel::LongestPath() {
  // A root of "/" adds nothing before a name; with limit L and a root of 8 characters the answer
  // is L - 8, and 0 when the root alone reaches the limit.
  const size_t before = root_ == "/" ? 0 : root_.size();
  return before < kDevicePathLimit ? kDevicePathLimit - before : 0;
}

bool DeviceModel::Reach(const char* path, bool followLast, Reached* out) const {
  // Null and empty names fail with ENOENT.
  if (!path || !*path) {
    errno = ENOENT;
    return false;
  }
  std::string name = path;
  // A relative name is made absolute from the current folder's device name, so "save.dat" in host
  // "/srv/dev/mnt/sd" becomes "/mnt/sd/save.dat".
  if (name[0] != '/') {
    std::string folder;
    // A program started outside the root keeps this machine's relative names.
    if (!DeviceFolder(&folder)) {
      *out = Reached{name, std::string()};
      // device stays empty here, which Locked reads as not on the card.
      return true;
    }
    name = folder + "/" + name;
  }
  // base is empty for a root of "/" or an empty root, so host paths never start with "//".
  const std::string base = root_ == "/" ? std::string() : root_;
  // ".." and links are resolved against the root, so the host path is the root followed by the
  // walked device path.
  if (!WalkUnderRoot(base, name, followLast, &out->device)) return false;
  out->host = base + out->device;
  return true;
}

std::string DeviceModel::DevicePath(const std::string& hostPath) const {
  // With no root, or a root of "/", host and device names are the same.
  if (root_.empty() || root_ == "/") return hostPath;
  if (hostPath == root_) return "/";
  // The character after the prefix must be '/', so root "/srv/dev" does not claim "/srv/device".
  if (hostPath.size() > root_.size() && hostPath.compare(0, root_.size(), root_) == 0 &&
      hostPath[root_.size()] == '/') {
    return hostPath.substr(root_.size());
  }
  return hostPath;
}

bool DeviceModel::DeviceFolder(std::string* folder) const {
  char host[PATH_MAX];
  if (!getcwd(host, sizeof host)) return false;
  const std::string path = host;
  // The same prefix rule as DevicePath: the root itself, or anything below it, is inside.
  const bool inside = root_.empty() || root_ == "/" || path == root_ ||
                      (path.size() > root_.size() && path.compare(0, root_.size(), root_) == 0 &&
                       path[root_.size()] == '/');
  if (!inside) return false;
  *folder = DevicePath(path);
  return true;
}

bool DeviceModel::Locked(const Reached& reached) const {
  // A walk that stops at a missing part keeps the rest of the name as written, so it is normalised
  // first: "/mnt/x/../sd/f" counts, while "/mnt/sdcard" does not.
  if (!cardLocked || reached.device.empty()) return false;
  const std::string name = NormalisedPath(reached.device);
  return name == "/mnt/sd" || name.rfind("/mnt/sd/", 0) == 0;
}

FILE* DeviceModel::OpenStream(const char* path, const char* mode) {
  Reached at;
  // "x" creates only where nothing is, not even a link, as the C library.
  if (!Reach(path, !(mode && std::strchr(mode, 'x')), &at)) return nullptr;
  // The lock is tested on the walked device path, so a link elsewhere that leads onto the card is
  // refused too.
  if (OpensForWriting(mode) && Locked(at)) {
    errno = EROFS;
    return nullptr;
  }
  return OpenWithoutWaiting(at.host, mode);
}

DIR* DeviceModel::OpenFolder(const char* path) {
  Reached at;
  return Reach(path, true, &at) ? opendir(at.host.c_str()) : nullptr;
}

int DeviceModel::StatPath(const char* path, struct stat* info) {
  Reached at;
  return Reach(path, true, &at) ? stat(at.host.c_str(), info) : -1;
}

int DeviceModel::LinkStatPath(const char* path, struct stat* info) {
  Reached at;
  return Reach(path, false, &at) ? lstat(at.host.c_str(), info) : -1;
}

// Removing and renaming act on a link itself, never on what it leads to.
int DeviceModel::RemovePath(const char* path) {
  // The walk takes "." and ".." away; the device's remove(".") refuses.
  if (path && EndsInDotPart(path)) {
    errno = EINVAL;
    return -1;
  }
  Reached at;
  // false: a link named last is removed itself, not what it leads to.
  if (!Reach(path, false, &at)) return -1;
  if (Locked(at)) {
    errno = EROFS;
    return -1;
  }
  return std::remove(at.host.c_str());
}

int DeviceModel::RenamePath(const char* from, const char* to) {
  Reached source;
  Reached target;
  // Neither last part is followed, so renaming a link moves the link; either side on a locked card
  // refuses the whole rename.
  if (!Reach(from, false, &source) || !Reach(to, false, &target)) return -1;
  if (Locked(source) || Locked(target)) {
    errno = EROFS;
    return -1;
  }
  return std::rename(source.host.c_str(), target.host.c_str());
}

int DeviceModel::ChangeFolder(const char* path) {
  Reached at;
  // Later relative names go through DeviceFolder, which reads this host folder back.
  return Reach(path, true, &at) ? chdir(at.host.c_str()) : -1;
}

char* DeviceModel::WorkingFolder(char* out, size_t size) {
  char host[PATH_MAX];
  // A null out fails. The answer is the device name, so host "/srv/dev/mnt/sd" reads "/mnt/sd",
  // and a folder outside the root reads its host name.
  if (!out || !getcwd(host, sizeof host)) return nullptr;
  const std::string path = DevicePath(host);
  // size must hold the terminator too: "/mnt/sd" needs 8 bytes, else ERANGE.
  if (path.size() + 1 > size) {
    errno = ERANGE;
    return nullptr;
  }
  std::memcpy(out, path.c_str(), path.size() + 1);
  return out;
}

char* DeviceModel::ResolvePath(const char* path, char* out) {
  char host[PATH_MAX];
  Reached at;
  // The walk keeps the name under the root, realpath makes the host path canonical, and DevicePath
  // turns it back into a device name; out is written as a PATH_MAX buffer.
  if (!Reach(path, true, &at) || !realpath(at.host.c_str(), host)) return nullptr;
  const std::string resolved = DevicePath(host);
  if (resolved.size() + 1 > PATH_MAX) return nullptr;
  std::memcpy(out, resolved.c_str(), resolved.size() + 1);
  return out;
}

ssize_t DeviceModel::ReadLink(const char* path, char* out, size_t size) {
  if (!path) return -1;
  // Only the program's own link is answered from programPath; any other name is read on the host
  // as the link itself.
  if (!IsProgramLink(path)) {
    Reached at;
    return Reach(path, false, &at) ? readlink(at.host.c_str(), out, size) : -1;
  }
  if (programPath.empty()) {
    errno = ENOENT;
    return -1;
  }
  // Cut to size with no terminator: programPath "/mnt/sd/run" (11 bytes) into a 4-byte buffer
  // gives "/mnt" and 4.
  const size_t n = programPath.size() < size ? programPath.size() : size;
  std::memcpy(out, programPath.data(), n);
  return static_cast<ssize_t>(n);
}

int DeviceModel::OpenNode(const char* path, int flags) {
  if (!path) return -1;
  Node node;
  bool present = false;
  // Simulated nodes match only their exact name, so "/dev/./GPIO" is opened as a file under the
  // root.
  if (std::strcmp(path, kMemoryNode) == 0) {
    node = Node::kMemory;
    // The memory node also needs the mapping to have succeeded.
    present = hasMemory && memory_;
  } else if (std::strcmp(path, kButtonNode) == 0) {
    node = Node::kButtons;
    present = hasButtons;
  } else if (std::strcmp(path, kTouchNode) == 0) {
    node = Node::kTouchscreen;
    present = hasTouchscreen;
  } else if (std::strcmp(path, kDriveNode) == 0) {
    node = Node::kDrive;
    present = hasDrive;
  } else if (std::strcmp(path, kRandomNode) == 0) {
    // The machine's random bytes are this one's.
    return open(kRandomNode, flags | O_CLOEXEC);
  } else {
    // Any other name is a file under the root: "/dev/batt" opens root/dev/batt.
    return OpenFileNode(path, flags);
  }
  if (!present) {
    errno = ENOENT;
    return -1;
  }
  // Simulated descriptors count up from nextNode_ and are never reused; flags are ignored for
  // them.
  const int fd = nextNode_++;
  nodes_[fd] = node;
  return fd;
}

int DeviceModel::OpenFileNode(const char* path, int flags) {
  // With O_CREAT|O_EXCL, or with O_NOFOLLOW, a last link is not followed, so open meets the link
  // itself and fails as it would on the host.
  const bool exclusive = (flags & (O_CREAT | O_EXCL)) == (O_CREAT | O_EXCL);
  Reached at;
  if (!Reach(path, !exclusive && (flags & O_NOFOLLOW) == 0, &at)) return -1;
  // Any write access, creation or truncation on the card is refused; O_RDONLY is 0, so a plain
  // read passes.
  if ((flags & (O_WRONLY | O_RDWR | O_CREAT | O_TRUNC)) != 0 && Locked(at)) {
    errno = EROFS;
    return -1;
  }
  return open(at.host.c_str(), flags | O_CLOEXEC, 0644);
}

bool DeviceModel::FindNode(int fd, Node* node) const {
  const auto found = nodes_.find(fd);
  if (found == nodes_.end()) return false;
  *node = found->second;
  return true;
}

ssize_t DeviceModel::ReadNode(int fd, void* bytes, size_t count) {
  Node node;
  // Descriptors not in nodes_ are the host's and are read there; memory and drive nodes cannot be
  // read.
  if (!FindNode(fd, &node)) return read(fd, bytes, count);
  if (node == Node::kButtons) return ReadButtons(bytes, count);
  if (node == Node::kTouchscreen) return ReadTouch(bytes, count);
  errno = EINVAL;
  return -1;
}

ssize_t DeviceModel::ReadButtons(void* bytes, size_t count) {
  if (beforeInputRead) beforeInputRead();
  // The word is taken after the hook, so input the hook sets is seen by this read.
  const uint32_t word = buttons_;
  const size_t available = buttonReadsShort ? kShortButtonRead : kButtonWordBytes;
  const size_t n = count < available ? count : available;
  std::memcpy(bytes, &word, n);
  return static_cast<ssize_t>(n);
}

ssize_t DeviceModel::ReadTouch(void* bytes, size_t count) {
  if (beforeInputRead) beforeInputRead();
  TouchEvent event = touchNow_;
  // A queued event is used up first; with none queued, the current state is given again on each
  // read, so a read never blocks.
  if (!touches_.empty()) {
    event = touches_.front();
    touches_.pop_front();
  }
  // A 16-byte record with pressure, x and y as 16-bit values at offsets 0, 2 and 4 and the rest
  // zero; a read of 4 bytes gets just pressure and x.
  uint8_t record[kTouchEventBytes] = {};
  std::memcpy(record, &event.pressure, 2);
  std::memcpy(record + 2, &event.x, 2);
  std::memcpy(record + 4, &event.y, 2);
  const size_t n = count < kTouchEventBytes ? count : kTouchEventBytes;
  std::memcpy(bytes, record, n);
  return static_cast<ssize_t>(n);
}

int DeviceModel::ControlNode(int fd, unsigned long request, void* argument) {
  Node node;
  // A host descriptor gets ENOTTY without any request reaching the host.
  if (!FindNode(fd, &node)) {
    errno = ENOTTY;
    return -1;
  }
  // Only the drive node answers, only request 0x307, and only with a non-empty identity and a
  // record to fill.
  if (node != Node::kDrive || request != kDriveIdentityRequest || driveIdentity.empty() ||
      !argument) {
    errno = EINVAL;
    return -1;
  }
  uint8_t* record = static_cast<uint8_t*>(argument);
  // The record is zeroed and the identity cut at 512 bytes, so a 40-byte identity leaves bytes 40
  // to 511 zero.
  std::memset(record, 0, kDriveIdentityBytes);
  const size_t n = driveIdentity.size() < kDriveIdentityBytes ? driveIdentity.size()
                                                               : kDriveIdentityBytes;
  std::memcpy(record, driveIdentity.data(), n);
  return 0;
}

int DeviceModel::CloseNode(int fd) {
  // A simulated descriptor is just forgotten; anything else is a host descriptor and is closed.
  if (nodes_.erase(fd) > 0) return 0;
  return close(fd);
}

uint8_t* DeviceModel::MapMemory(int memFd, uint32_t physical, uint32_t bytes) {
  Node node;
  if (!FindNode(memFd, &node) || node != Node::kMemory || !memory_) return nullptr;
  // The end is summed in 64 bits so it cannot wrap; the range must lie wholly in the upper block,
  // and the block's base plus 0x1000 maps to memory_ + 0x1000.
  const uint64_t end = uint64_t{physical} + bytes;
  if (physical < kUpperMemoryPhysical || end > uint64_t{kUpperMemoryPhysical} + kUpperMemoryBytes) {
    return nullptr;
  }
  return memory_ + (physical - kUpperMemoryPhysical);
}

RegisterBlock* DeviceModel::MapRegisters(int memFd, uint32_t physical, uint32_t bytes) {
  Node node;
  if (!FindNode(memFd, &node) || node != Node::kMemory) return nullptr;
  // Registers match only at their exact base: a shorter mapping is given the model, while a longer
  // one or any offset is refused.
  if (physical == kDisplayRegistersPhysical && bytes <= kDisplayRegisterBytes) return display_.get();
  if (physical == kBlitterRegistersPhysical && bytes <= kBlitterRegisterBytes) return blitter_.get();
  return nullptr;
}

void DeviceModel::Record(const std::string& line) {
  const std::string name = std::string("/") + kDeviceRecordName;
  // Under the root as every name is: a link there is followed as the
  // device follows it, never off the root. The model's own open: the
  // record is the host's, whatever a model made on this one does to files.
  if (FILE* record = DeviceModel::OpenStream(name.c_str(), "a")) {
    // Each line is appended and the file closed at once; when the record cannot be opened, the
    // line is dropped.
    std::fprintf(record, "%s\n", line.c_str());
    std::fclose(record);
  }
}

int DeviceModel::RunShell(const char* command) {
  // A null command is recorded as "system: ", loads nothing and still returns shellStatus.
  Record(std::string("system: ") + (command ? command : ""));
  if (command) LoadModule(command);
  return shellStatus;
}

void DeviceModel::LoadModule(const std::string& command) {
  const std::vector<std::string> words = Words(command);
  // Exactly two words with a program named insmod: "/sbin/insmod mmuhack.o" can make
  // "/dev/mmuhack", while "insmod -f mmuhack.o" does nothing.
  if (words.size() != 2 || BaseName(words[0]) != "insmod") return;
  const std::string& file = words[1];
  const std::string name = BaseName(file);
  struct stat info;
  // The file must be a regular file under the root whose name ends in ".o" with a non-empty stem:
  // "a.o" passes, ".o" does not.
  if (name.size() <= 2 || name.compare(name.size() - 2, 2, ".o") != 0 ||
      StatPath(file.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    return;
  }
  // "/dev" is made first so the node can be created; an existing one is left as it is.
  mkdir(HostPath("/dev").c_str(), 0755);
  const std::string node = "/dev/" + name.substr(0, name.size() - 2);
  // Append mode creates an empty file, or leaves an existing one's bytes untouched.
  if (FILE* made = std::fopen(HostPath(node.c_str()).c_str(), "ab")) std::fclose(made);
}

int DeviceModel::ExecProgram(const char* file, const char* argumentZero) {
  const std::string name = file ? file : "";
  const std::string line = "exec: " + name + " " + (argumentZero ? argumentZero : "");
  struct stat info;
  // A missing or non-regular file is recorded and fails with ENOENT, and the program runs on.
  if (name.empty() || stat(HostPath(name.c_str()).c_str(), &info) != 0 || !S_ISREG(info.st_mode)) {
    Record(line + " (missing)");
    errno = ENOENT;
    return -1;
  }
  Record(line + " (started)");
  // The new program takes the process over: nothing of this one runs on.
  std::fflush(nullptr);
  // _exit with status 0 skips destructors and atexit handlers, which is why every stream is
  // flushed before it.
  _exit(0);
}

uint32_t DeviceModel::Ticks() {
  // Milliseconds since construction, cut to 32 bits, so the count wraps after about 49.7 days; a
  // clock set back gives a negative count that turns into a large value.
  const int64_t ms = (clock_->Microseconds() - startMicroseconds_) / 1000;
  return static_cast<uint32_t>(static_cast<uint64_t>(ms));
}
