// What the desktop program costs a player's machine, measured from outside
// on a real X server (an Xvfb of its own), side by side with a plain SDL2
// program drawing the same media (sdl_yardstick):
//   StartUp    - exec to the first selection frame shown (its pixels read
//                back from the window), and the peak memory of the process
//                by then, for the game and for the SDL2 loader in turn.
//   MessageWaitOversleep - how late SdlPlatform::WaitForMessage wakes from
//                a wait of 1 to 15 ms with no message coming: what the frame
//                wait's last, spun stretch has to cover.
//   FightCost  - a running fight: processor time as a share of one core,
//                system calls a frame (all threads), and the intervals
//                between presented frames (p50, p99, worst), for the game
//                and for the SDL2 program pacing the same scene by sleeping.
//   HandheldFightCost - the same for the handheld program on the model of
//                its machine, under its window (SDL 1.2), 20 s a fight, and
//                the frames it shows a second.
// The programs inherit LP_NUM_THREADS; make bench runs this with one
// llvmpipe thread and with the default. System calls are counted through
// the kernel's tracepoints, when tracefs is mounted; presented frames
// through an uprobe on glXSwapBuffers (SDL_Flip for the handheld's
// window). Run as root (or with perf access).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <benchmark/benchmark.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <linux/perf_event.h>
#include <signal.h>
#include <stdlib.h>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "desktop/image/read_image_file.h"
#include "desktop/platform/sdl_platform.h"
#include "desktop/image/rgba_image.h"
#include "tests/support/xvfb_server.h"

namespace {

constexpr int32_t kGameKeyColour = 39968;
constexpr int kStripLength = 32;
constexpr double kFightSeconds = 10.0;
// How often the window is read back while waiting for a frame.
constexpr double kPollMs = 5.0;

double NowMs() {
  timespec t{};
  clock_gettime(CLOCK_MONOTONIC, &t);
  return static_cast<double>(t.tv_sec) * 1000.0 + static_cast<double>(t.tv_nsec) / 1e6;
}

void SleepMs(double ms) {
  timespec t{static_cast<time_t>(ms / 1000.0),
             static_cast<long>((ms - static_cast<double>(static_cast<long>(ms / 1000.0)) * 1000.0) * 1e6)};
  nanosleep(&t, nullptr);
}

// --- The X server ---

XvfbServer xvfb;

// --- Counters the kernel keeps for the child ---

long PerfEventOpen(perf_event_attr& attr, pid_t pid) {
  return syscall(SYS_perf_event_open, &attr, pid, -1, -1, 0);
}

int SyscallTracepointId() {
  for (const char* path : {"/sys/kernel/tracing/events/raw_syscalls/sys_enter/id",
                           "/sys/kernel/debug/tracing/events/raw_syscalls/sys_enter/id"}) {
    std::ifstream in(path);
    int id = -1;
    if (in >> id) return id;
  }
  return -1;
}

// Where a presenting function lies: the file and offset an uprobe takes.
struct PresentProbe {
  std::string file;
  uint64_t offset = 0;
  bool located = false;
};

PresentProbe LocateFunction(const char* library, const char* symbol) {
  PresentProbe probe;
  void* handle = dlopen(library, RTLD_LAZY | RTLD_LOCAL);
  void* function = handle ? dlsym(handle, symbol) : nullptr;
  if (!function) return probe;
  const auto address = reinterpret_cast<uint64_t>(function);
  std::ifstream maps("/proc/self/maps");
  std::string line;
  while (std::getline(maps, line)) {
    uint64_t start = 0, end = 0, fileOffset = 0;
    char perms[8] = {};
    char path[512] = {};
    if (std::sscanf(line.c_str(), "%lx-%lx %7s %lx %*s %*s %511s", &start, &end, perms,
                    &fileOffset, path) < 5) {
      continue;
    }
    if (address >= start && address < end) {
      probe.file = path;
      probe.offset = address - start + fileOffset;
      probe.located = true;
      return probe;
    }
  }
  return probe;
}

// glXSwapBuffers in the GLX dispatcher, where every present of both desktop
// programs passes (SDL's renderer does not go through the exported
// SDL_GL_SwapWindow, nor does SDL call libGL's stub of it).
const PresentProbe& DesktopPresent() {
  static const PresentProbe probe = LocateFunction("libGLX.so.0", "glXSwapBuffers");
  return probe;
}

// SDL 1.2's SDL_Flip, once a frame the handheld model's window shows.
const PresentProbe& HandheldPresent() {
  static const PresentProbe probe = LocateFunction("libSDL-1.2.so.0", "SDL_Flip");
  return probe;
}

class ChildCounters {
 public:
  // Before the child execs: it counts from its first instruction on.
  void Open(pid_t child, const PresentProbe& probe) {
    static const int syscallId = SyscallTracepointId();
    if (syscallId >= 0) {
      perf_event_attr attr{};
      attr.size = sizeof attr;
      attr.type = PERF_TYPE_TRACEPOINT;
      attr.config = static_cast<uint64_t>(syscallId);
      attr.inherit = 1;
      syscalls_ = static_cast<int>(PerfEventOpen(attr, child));
    }
    std::ifstream typeFile("/sys/bus/event_source/devices/uprobe/type");
    int type = -1;
    if (!probe.located || !(typeFile >> type)) return;
    perf_event_attr attr{};
    attr.size = sizeof attr;
    attr.type = static_cast<uint32_t>(type);
    attr.config1 = reinterpret_cast<uint64_t>(probe.file.c_str());
    attr.config2 = probe.offset;
    attr.sample_period = 1;
    attr.sample_type = PERF_SAMPLE_TIME;
    attr.use_clockid = 1;
    attr.clockid = CLOCK_MONOTONIC;
    presents_ = static_cast<int>(PerfEventOpen(attr, child));
    if (presents_ < 0) return;
    ring_ = mmap(nullptr, kRingBytes + 4096, PROT_READ | PROT_WRITE, MAP_SHARED, presents_, 0);
    if (ring_ == MAP_FAILED) ring_ = nullptr;
  }
  ~ChildCounters() {
    if (ring_) munmap(ring_, kRingBytes + 4096);
    if (syscalls_ >= 0) close(syscalls_);
    if (presents_ >= 0) close(presents_);
  }
  // -1 when the kernel does not count them here.
  int64_t Syscalls() const {
    uint64_t n = 0;
    if (syscalls_ < 0 || read(syscalls_, &n, sizeof n) != sizeof n) return -1;
    return static_cast<int64_t>(n);
  }
  // Times (CLOCK_MONOTONIC, ms) of every frame presented so far.
  std::vector<double> PresentTimes() const {
    std::vector<double> times;
    if (!ring_) return times;
    const auto* page = static_cast<const perf_event_mmap_page*>(ring_);
    const uint64_t head = __atomic_load_n(&page->data_head, __ATOMIC_ACQUIRE);
    const uint8_t* data = static_cast<const uint8_t*>(ring_) + 4096;
    for (uint64_t at = 0; at + sizeof(perf_event_header) <= head && head <= kRingBytes;) {
      perf_event_header header;
      std::memcpy(&header, data + at, sizeof header);
      if (header.size == 0) break;
      if (header.type == PERF_RECORD_SAMPLE) {
        uint64_t ns = 0;
        std::memcpy(&ns, data + at + sizeof header, sizeof ns);
        times.push_back(static_cast<double>(ns) / 1e6);
      }
      at += header.size;
    }
    return times;
  }

 private:
  static constexpr size_t kRingBytes = 256 * 4096;
  int syscalls_ = -1;
  int presents_ = -1;
  void* ring_ = nullptr;
};

// --- The programs ---

struct Child {
  pid_t pid = -1;
  ChildCounters counters;
  double startMs = 0;
};

// How a program is started: its words, and for the handheld program the
// folder it starts in and its model's root.
struct Run {
  Run() = default;
  explicit Run(std::vector<std::string> programWords) : words(std::move(programWords)) {}

  std::vector<std::string> words;
  std::string folder;
  std::vector<std::pair<std::string, std::string>> environment;
  const PresentProbe* present = &DesktopPresent();
};

bool Launch(Child& child, const Run& run) {
  int gate[2];
  if (pipe(gate) != 0) return false;
  child.pid = fork();
  if (child.pid == 0) {
    close(gate[1]);
    char go = 0;
    if (read(gate[0], &go, 1) != 1) _exit(126);
    const int quiet = open("/dev/null", O_WRONLY);
    dup2(quiet, 1);
    dup2(quiet, 2);
    if (!run.folder.empty() && chdir(run.folder.c_str()) != 0) _exit(125);
    for (const auto& [name, value] : run.environment) setenv(name.c_str(), value.c_str(), 1);
    std::vector<char*> argv;
    for (const std::string& w : run.words) argv.push_back(const_cast<char*>(w.c_str()));
    argv.push_back(nullptr);
    execv(argv[0], argv.data());
    _exit(127);
  }
  close(gate[0]);
  if (child.pid < 0) {
    close(gate[1]);
    return false;
  }
  child.counters.Open(child.pid, *run.present);
  child.startMs = NowMs();
  const bool started = write(gate[1], "g", 1) == 1;
  close(gate[1]);
  return started;
}

// Ends the child; its peak resident memory in MiB.
double End(Child& child) {
  if (child.pid <= 0) return 0;
  kill(child.pid, SIGKILL);
  int status = 0;
  rusage usage{};
  wait4(child.pid, &status, 0, &usage);
  child.pid = -1;
  return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

// Processor time of the whole process (every thread) so far, in ms.
double ProcessorMs(pid_t pid) {
  std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
  std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  const size_t close = text.rfind(')');
  if (close == std::string::npos) return 0;
  unsigned long utime = 0, stime = 0;
  // Fields after the name: state is field 3; utime and stime are 14 and 15.
  std::sscanf(text.c_str() + close + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lu %lu",
              &utime, &stime);
  return static_cast<double>(utime + stime) * 1000.0 / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// --- The selection frame, recognised by its pixels ---

// A strip of one row where the selection picture is opaque and differs
// from the splash and from black, the frames shown before it. A window that
// shows the picture scale times its size, in colours off by at most
// tolerance a channel (the handheld's RGB565), shows pixel (x, y) at
// (x, y) x scale; its strip differs by more than twice that from the rest.
struct Signature {
  int x = 0, y = 0;
  uint32_t rgb[kStripLength] = {};
  int scale = 1;
  int tolerance = 0;
  bool found = false;
};

bool Differs(const uint8_t* p, const uint8_t* q, int by) {
  for (int c = 0; c < 3; ++c) {
    if (std::abs(int{p[c]} - int{q[c]}) > by) return true;
  }
  return false;
}

bool NearColour(uint32_t shown, uint32_t wanted, int tolerance) {
  for (int shift = 0; shift < 24; shift += 8) {
    const int a = static_cast<int>((shown >> shift) & 0xFF);
    const int b = static_cast<int>((wanted >> shift) & 0xFF);
    if (std::abs(a - b) > tolerance) return false;
  }
  return true;
}

Signature FindSignature(int scale = 1, int tolerance = 0) {
  Signature s;
  s.scale = scale;
  s.tolerance = tolerance;
  const uint8_t black[3] = {0, 0, 0};
  RgbaImage selection, splash;
  const std::string media = QUORRAL_MEDIA_DIR;
  if (!ReadImageFile(selection, (media + "/misc/selection.png").c_str(), kGameKeyColour) ||
      !ReadImageFile(splash, (media + "/misc/splash.png").c_str(), kGameKeyColour)) {
    return s;
  }
  for (int y = 0; y < 120 && !s.found; ++y) {
    for (int x = 0; x + kStripLength <= selection.width && !s.found; ++x) {
      int differing = 0;
      bool opaque = true;
      for (int i = 0; i < kStripLength && opaque; ++i) {
        const uint8_t* p = selection.PixelAt(x + i, y);
        const uint8_t* q = splash.PixelAt(x + i, y);
        opaque = p[3] == 255;
        if (Differs(p, black, 2 * tolerance) && Differs(p, q, 2 * tolerance)) ++differing;
      }
      if (!opaque || differing < kStripLength / 2) continue;
      s.x = x;
      s.y = y;
      for (int i = 0; i < kStripLength; ++i) {
        const uint8_t* p = selection.PixelAt(x + i, y);
        s.rgb[i] = uint32_t{p[0]} << 16 | uint32_t{p[1]} << 8 | p[2];
      }
      s.found = true;
    }
  }
  return s;
}

Window FindWindowNamed(Display* display, const char* name) {
  Window root = 0, parent = 0;
  Window* children = nullptr;
  unsigned int count = 0;
  Window found = 0;
  if (!XQueryTree(display, DefaultRootWindow(display), &root, &parent, &children, &count)) return 0;
  for (unsigned int i = 0; i < count && !found; ++i) {
    char* title = nullptr;
    if (XFetchName(display, children[i], &title) && title) {
      if (std::strcmp(title, name) == 0) found = children[i];
      XFree(title);
    }
  }
  if (children) XFree(children);
  return found;
}

bool ShowsSignature(Display* display, Window window, const Signature& s) {
  XWindowAttributes attributes{};
  const int x = s.x * s.scale;
  const int y = s.y * s.scale;
  const int length = kStripLength * s.scale;
  if (!XGetWindowAttributes(display, window, &attributes) || attributes.map_state != IsViewable ||
      attributes.width < x + length || attributes.height <= y) {
    return false;
  }
  XImage* image = XGetImage(display, window, x, y, static_cast<unsigned>(length), 1, AllPlanes, ZPixmap);
  if (!image) return false;
  bool same = true;
  for (int i = 0; i < kStripLength && same; ++i) {
    same = NearColour(XGetPixel(image, i * s.scale, 0) & 0xFFFFFF, s.rgb[i], s.tolerance);
  }
  XDestroyImage(image);
  return same;
}

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

// Milliseconds from exec until the window shows the selection frame; a
// negative number when it did not within 60 s.
double WaitForSelection(Display* display, const char* windowName, const Child& child,
                        const Signature& s) {
  Window window = 0;
  while (NowMs() - child.startMs < 60000) {
    if (!window) window = FindWindowNamed(display, windowName);
    if (window && ShowsSignature(display, window, s)) return NowMs() - child.startMs;
    if (waitpid(child.pid, nullptr, WNOHANG) == child.pid) return -1;
    SleepMs(kPollMs);
  }
  return -1;
}

struct Program {
  const char* label;
  const char* windowName;
  Run selectionRun;
  Run fightRun;
};

// QUORRAL_GAME_PROGRAM names another build of the game to measure (an
// older one, say), beside its media.
std::vector<Program> Programs() {
  const char* other = getenv("QUORRAL_GAME_PROGRAM");
  const std::string game = other && *other ? other : QUORRAL_PROGRAM;
  return {{"game", "Quorral", Run{{game}}, Run{{game}}},
          {"sdl2", "yardstick",
           Run{{QUORRAL_YARDSTICK, "selection", QUORRAL_MEDIA_DIR}},
           Run{{QUORRAL_YARDSTICK, "fight", QUORRAL_MEDIA_DIR}}}};
}

struct Totals {
  double sum = 0;
  int count = 0;
  void Add(double v) {
    sum += v;
    ++count;
  }
  double Mean() const { return count ? sum / count : 0; }
};

Display* display = nullptr;

// Each iteration starts both programs, in turns of order.
void StartUp(benchmark::State& state) {
  const Signature signature = FindSignature();
  if (!signature.found) {
    state.SkipWithError("the selection picture cannot be read");
    return;
  }
  const std::vector<Program> programs = Programs();
  Totals ms[2], peak[2];
  int round = 0;
  for (auto _ : state) {
    double gameMs = 0;
    for (int turn = 0; turn < 2; ++turn) {
      const int which = (turn + round) % 2;
      Child child;
      if (!Launch(child, programs[which].selectionRun)) {
        state.SkipWithError("cannot start the program");
        return;
      }
      const double shown = WaitForSelection(display, programs[which].windowName, child, signature);
      const double peakMiB = End(child);
      if (shown < 0) {
        state.SkipWithError("the selection frame never showed");
        return;
      }
      ms[which].Add(shown);
      peak[which].Add(peakMiB);
      if (which == 0) gameMs = shown;
    }
    state.SetIterationTime(gameMs / 1000.0);
    ++round;
  }
  state.counters["game_ms"] = ms[0].Mean();
  state.counters["sdl2_ms"] = ms[1].Mean();
  state.counters["time_ratio"] = ms[0].Mean() / ms[1].Mean();
  state.counters["game_peak_MiB"] = peak[0].Mean();
  state.counters["sdl2_peak_MiB"] = peak[1].Mean();
  state.counters["peak_ratio"] = peak[0].Mean() / peak[1].Mean();
}
BENCHMARK(StartUp)->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);

bool XdoTool(const std::string& arguments) {
  return std::system(("xdotool " + arguments + " >/dev/null 2>&1").c_str()) == 0;
}

// The game from its selection screen into a fight (F starts it).
bool StartFight(const Child& child) {
  static const Signature signature = FindSignature();
  if (WaitForSelection(display, "Quorral", child, signature) < 0) return false;
  const Window window = FindWindowNamed(display, "Quorral");
  const std::string id = std::to_string(window);
  XdoTool("windowfocus --sync " + id);
  XdoTool("keydown --window " + id + " f");
  SleepMs(300);
  XdoTool("keyup --window " + id + " f");
  return true;
}

struct FightFigures {
  double corePercent = 0;
  double syscallsPerFrame = -1;
  double p50 = 0, p99 = 0, worst = 0;
  double frames = 0;
  double framesPerSecond = 0;
};

double Percentile(std::vector<double> v, double p) {
  if (v.empty()) return 0;
  std::sort(v.begin(), v.end());
  const size_t at = std::min(v.size() - 1, static_cast<size_t>(p * static_cast<double>(v.size())));
  return v[at];
}

// Measures seconds of a running child, once it has settled, and ends it.
void MeasureRunning(Child& child, double seconds, FightFigures& f) {
  SleepMs(1000);  // settled
  const double cpu0 = ProcessorMs(child.pid);
  const int64_t calls0 = child.counters.Syscalls();
  const double t0 = NowMs();
  SleepMs(seconds * 1000.0);
  const double t1 = NowMs();
  const double cpu1 = ProcessorMs(child.pid);
  const int64_t calls1 = child.counters.Syscalls();
  std::vector<double> presents = child.counters.PresentTimes();
  End(child);
  std::vector<double> intervals;
  double first = -1, last = -1;
  for (double t : presents) {
    if (t < t0 || t > t1) continue;
    if (last >= 0) intervals.push_back(t - last);
    if (first < 0) first = t;
    last = t;
  }
  f.frames = static_cast<double>(intervals.size() + 1);
  f.corePercent = (cpu1 - cpu0) * 100.0 / (t1 - t0);
  if (last > first) f.framesPerSecond = static_cast<double>(intervals.size()) * 1000.0 / (last - first);
  const double frames = intervals.empty() ? (t1 - t0) / (1000.0 / 60.0) : f.frames;
  if (calls0 >= 0 && calls1 >= calls0) f.syscallsPerFrame = static_cast<double>(calls1 - calls0) / frames;
  f.p50 = Percentile(intervals, 0.50);
  f.p99 = Percentile(intervals, 0.99);
  f.worst = Percentile(intervals, 1.0);
}

bool MeasureFight(const Program& program, bool game, FightFigures& f) {
  Child child;
  if (!Launch(child, program.fightRun)) return false;
  if (game ? !StartFight(child) : false) {
    End(child);
    return false;
  }
  MeasureRunning(child, kFightSeconds, f);
  return true;
}

// Each iteration runs a fight of each program in turn.
void FightCost(benchmark::State& state) {
  const std::vector<Program> programs = Programs();
  Totals core[2], calls[2], p50[2], p99[2];
  double worst[2] = {0, 0};
  int round = 0;
  for (auto _ : state) {
    for (int turn = 0; turn < 2; ++turn) {
      const int which = (turn + round) % 2;
      FightFigures f;
      if (!MeasureFight(programs[which], which == 0, f)) {
        state.SkipWithError("the fight could not be started");
        return;
      }
      core[which].Add(f.corePercent);
      calls[which].Add(f.syscallsPerFrame);
      p50[which].Add(f.p50);
      p99[which].Add(f.p99);
      worst[which] = std::max(worst[which], f.worst);
    }
    state.SetIterationTime(kFightSeconds);
    ++round;
  }
  for (int which = 0; which < 2; ++which) {
    const std::string p = programs[which].label;
    state.counters[p + "_core_%"] = core[which].Mean();
    state.counters[p + "_syscalls_a_frame"] = calls[which].Mean();
    state.counters[p + "_p50_ms"] = p50[which].Mean();
    state.counters[p + "_p99_ms"] = p99[which].Mean();
    state.counters[p + "_worst_ms"] = worst[which];
  }
}
BENCHMARK(FightCost)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

// --- The handheld program on the model of its machine, under its window ---

constexpr double kHandheldFightSeconds = 20.0;
constexpr const char* kHandheldWindow = "Quorral (handheld)";
// The model's window shows each pixel as 2 x 2, in RGB565.
constexpr int kHandheldScale = 2;
constexpr int kHandheldTolerance = 8;

// The model's SD card, laid out once under the benchmark's folder by the
// project's card script; QUORRAL_HANDHELD_PROGRAM names another build of
// the handheld program to put on it (an older one, say).
bool HandheldRun(Run& run) {
  static std::string root;
  if (root.empty()) {
    const char* temporary = getenv("TMPDIR");
    const std::string folder = std::string(temporary ? temporary : "/tmp") + "/handheld-card";
    const std::string lay = std::string("sh '") + QUORRAL_HANDHELD_CARD + "' '" + QUORRAL_MEDIA_DIR +
                            "' '" + folder + "' >/dev/null";
    if (std::system(lay.c_str()) != 0) return false;
    const char* other = getenv("QUORRAL_HANDHELD_PROGRAM");
    std::error_code error;
    if (other && *other) {
      std::filesystem::copy_file(other, folder + "/mnt/sd/quorral/quorral_handheld",
                                 std::filesystem::copy_options::overwrite_existing, error);
    }
    if (error) return false;
    root = folder;
  }
  run.words = {"./quorral_handheld"};
  run.folder = root + "/mnt/sd/quorral";
  run.environment = {{"QUORRAL_HANDHELD_ROOT", root}};
  run.present = &HandheldPresent();
  return true;
}

// The handheld game from its selection screen into a fight: A (the pad's
// first button) starts it.
bool StartHandheldFight(const Child& child) {
  static const Signature signature = FindSignature(kHandheldScale, kHandheldTolerance);
  if (!signature.found || WaitForSelection(display, kHandheldWindow, child, signature) < 0) {
    return false;
  }
  const std::string id = std::to_string(FindWindowNamed(display, kHandheldWindow));
  XdoTool("windowfocus --sync " + id);
  XdoTool("keydown --window " + id + " a");
  SleepMs(300);
  XdoTool("keyup --window " + id + " a");
  return true;
}

// Each iteration runs a fight of the handheld program on its model: what
// its frame wait costs this machine.
void HandheldFightCost(benchmark::State& state) {
  Run run;
  if (!HandheldRun(run)) {
    state.SkipWithError("the handheld's card cannot be laid out");
    return;
  }
  Totals core, calls, rate, p50, p99;
  double worst = 0;
  for (auto _ : state) {
    Child child;
    if (!Launch(child, run) || !StartHandheldFight(child)) {
      End(child);
      state.SkipWithError("the handheld fight could not be started");
      return;
    }
    FightFigures f;
    MeasureRunning(child, kHandheldFightSeconds, f);
    core.Add(f.corePercent);
    calls.Add(f.syscallsPerFrame);
    rate.Add(f.framesPerSecond);
    p50.Add(f.p50);
    p99.Add(f.p99);
    worst = std::max(worst, f.worst);
    state.SetIterationTime(kHandheldFightSeconds);
  }
  state.counters["core_%"] = core.Mean();
  state.counters["syscalls_a_frame"] = calls.Mean();
  state.counters["frames_a_second"] = rate.Mean();
  state.counters["p50_ms"] = p50.Mean();
  state.counters["p99_ms"] = p99.Mean();
  state.counters["worst_ms"] = worst;
}
BENCHMARK(HandheldFightCost)->UseManualTime()->Unit(benchmark::kSecond)->Iterations(3);

void MessageWaitOversleep(benchmark::State& state) {
  SdlPlatform platform;
  ScreenWindowRequest request;
  request.title = "oversleep";
  PlatformWindow* window = platform.CreateScreenWindow(request);
  if (!window) {
    state.SkipWithError("no window");
    return;
  }
  window->Show();
  std::vector<double> late;
  int32_t ms = 0;
  for (auto _ : state) {
    ms = ms % 15 + 1;
    const double start = NowMs();
    while (platform.WaitForMessage(ms)) {
    }
    late.push_back(NowMs() - start - ms);
  }
  platform.DestroyScreenWindow(window);
  state.counters["p50_ms"] = Percentile(late, 0.5);
  state.counters["p90_ms"] = Percentile(late, 0.9);
  state.counters["p99_ms"] = Percentile(late, 0.99);
}
BENCHMARK(MessageWaitOversleep)->Iterations(1500)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  benchmark::Initialize(&argc, argv);
  char folder[] = "/tmp/quorral-bench-XXXXXX";
  if (!mkdtemp(folder)) return 1;
  setenv("TMPDIR", folder, 1);  // the game's error log goes here
  if (!xvfb.Start()) {
    std::fprintf(stderr, "%s\n", xvfb.Why().c_str());
    return 1;
  }
  setenv("DISPLAY", xvfb.Display().c_str(), 1);
  XSetErrorHandler(IgnoreXErrors);
  display = XOpenDisplay(nullptr);
  if (!display) {
    xvfb.Stop();
    return 1;
  }
  const char* threads = getenv("LP_NUM_THREADS");
  std::printf("LP_NUM_THREADS=%s%s\n", threads ? threads : "(default)",
              SyscallTracepointId() < 0 ? "; system calls not counted (tracefs not mounted)" : "");
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  XCloseDisplay(display);
  xvfb.Stop();
  std::error_code ignored;
  std::filesystem::remove_all(folder, ignored);
  return 0;
}
