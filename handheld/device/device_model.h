#pragma once
// DeviceModel: the handheld machine simulated on this one, behind the
// HandheldDevice interface.
//
// - Every absolute path is taken under a root folder of the host (the SD
//   card is root/mnt/sd/), so the engine keeps the device's own names;
//   "/proc/<pid>/exe" answers programPath. As on the device "/.." is "/":
//   no name, absolute or relative to a current folder under the root,
//   reaches past the root, links included: they are followed as the device
//   follows them, the root as their "/".
// - One 32 MB block of host memory is physical 0x2000000 to 0x3FFFFFF,
//   frame buffers included; the display and blitter registers are models
//   (display_model.h, blitter_model.h).
// - "/dev/GPIO" reads the current button word, "/dev/touchscreen/wm97xx"
//   the next queued touch event, else the current touch state (pressure 0
//   when untouched), without ever blocking; "/dev/hda" answers request
//   0x307 with driveIdentity; "/dev/urandom" gives this machine's random
//   bytes. Other nodes ("/dev/batt", "/etc/pointercal",
//   "/dev/mmuhack" ...) are plain files under the root.
// - The SD card can be locked (cardLocked): writes to whatever lies under
//   "/mnt/sd" fail, by whichever name (links too) they reach it.
// - The identity memory on the serial bus holds kModelIdentity.
// - Shell commands and program replacements are recorded in
//   root/device_commands.txt, never run. A recorded "insmod <file>" of a
//   module file that is there makes the module's device node,
//   "/dev/<name>" for <name>.o (so "mmuhack.o" makes "/dev/mmuhack"), as the
//   module's set-up does on the device; it stays, as a loaded module does.
//   Replacing the program with a file that exists under the root ends the
//   process as the replacement would.

#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "handheld/device/blitter_model.h"
#include "handheld/device/display_model.h"
#include "handheld/device/handheld_device.h"

struct TouchEvent {
  uint16_t pressure = 0;  // 0: not touched
  uint16_t x = 0;
  uint16_t y = 0;
};

inline constexpr uint32_t kTouchEventBytes = 16;
inline constexpr unsigned long kDriveIdentityRequest = 0x307;
inline constexpr size_t kDriveIdentityBytes = 512;
inline constexpr const char* kDeviceRecordName = "device_commands.txt";
inline constexpr const char* kDeviceRootVariable = "QUORRAL_HANDHELD_ROOT";
// The identity the model's identity memory holds (24 characters).
inline constexpr const char* kModelIdentity = "QUORRAL-MODEL-0000000001";
inline constexpr uint32_t kIdentityMemoryAddress = 0x20;

class DeviceModel : public HandheldDevice {
 public:
  // root: the host folder that stands for the device's "/". clock: the
  // device's clock (not owned); null takes the system clock.
  explicit DeviceModel(std::string root, DeviceClock* clock = nullptr);
  ~DeviceModel() override;
  DeviceModel(const DeviceModel&) = delete;
  DeviceModel& operator=(const DeviceModel&) = delete;

  // The model of the environment: the root $QUORRAL_HANDHELD_ROOT, else the
  // folder above "/mnt/sd/" in the program's own path, else a folder under
  // the host's temporary folder; programPath from the program's own path.
  // clock as in the constructor.
  static std::unique_ptr<DeviceModel> FromEnvironment(DeviceClock* clock = nullptr);

  // --- What the machine has (set before the program uses it) ---
  std::string programPath;     // what /proc/<pid>/exe reads; "" = unreadable
  bool hasMemory = true;       // "/dev/mem"
  bool hasButtons = true;      // "/dev/GPIO"
  bool buttonReadsShort = false;
  bool hasTouchscreen = true;  // the F200 model
  bool hasDrive = false;       // "/dev/hda"
  std::vector<uint8_t> driveIdentity;  // request 0x307's record; empty: refused
  int shellStatus = 0;
  // The SD card's lock switch: nothing under "/mnt/sd" is created, written,
  // removed or renamed (EROFS), by whichever name or link reaches it, as on
  // a card mounted read-only.
  bool cardLocked = false;
  // Runs before every read of the buttons or the touchscreen (a display
  // window takes its events there).
  std::function<void()> beforeInputRead;

  // --- Input as the user gives it ---
  void SetButtons(uint32_t word) { buttons_ = word; }
  uint32_t Buttons() const { return buttons_; }
  void QueueTouch(TouchEvent event) { touches_.push_back(event); }
  void SetTouch(TouchEvent state) { touchNow_ = state; }

  // --- The parts ---
  DisplayModel& Display() { return *display_; }
  BlitterModel& Blitter() { return *blitter_; }
  SerialBusModel& Bus() { return display_->bus; }
  // The upper 32 MB: physical address p is UpperMemory()[p - 0x2000000].
  uint8_t* UpperMemory() { return memory_; }
  void SetFrameSink(FrameSink* sink) { display_->sink = sink; }
  const std::string& Root() const { return root_; }
  std::string RecordPath() const { return root_ + "/" + kDeviceRecordName; }
  // The device name of a host path under the root (the path itself when
  // it lies elsewhere).
  std::string DevicePath(const std::string& hostPath) const;

  FILE* OpenStream(const char* path, const char* mode) override;
  DIR* OpenFolder(const char* path) override;
  int StatPath(const char* path, struct stat* info) override;
  int LinkStatPath(const char* path, struct stat* info) override;
  int RemovePath(const char* path) override;
  int RenamePath(const char* from, const char* to) override;
  int ChangeFolder(const char* path) override;
  char* WorkingFolder(char* out, size_t size) override;
  char* ResolvePath(const char* path, char* out) override;
  ssize_t ReadLink(const char* path, char* out, size_t size) override;
  std::string HostPath(const char* path) override;
  // The host's limit, less the root before every name.
  size_t LongestPath() override;

  int OpenNode(const char* path, int flags) override;
  ssize_t ReadNode(int fd, void* bytes, size_t count) override;
  int ControlNode(int fd, unsigned long request, void* argument) override;
  int CloseNode(int fd) override;

  uint8_t* MapMemory(int memFd, uint32_t physical, uint32_t bytes) override;
  RegisterBlock* MapRegisters(int memFd, uint32_t physical, uint32_t bytes) override;

  int RunShell(const char* command) override;
  int ExecProgram(const char* file, const char* argumentZero) override;

  DeviceClock& Clock() override { return *clock_; }
  uint32_t Ticks() override;
  // The model shares this machine: it sleeps to about a millisecond before
  // the time and reads the clock for the rest.
  void WaitPass(double remainingMs) override;

 private:
  enum class Node { kMemory, kButtons, kTouchscreen, kDrive };

  // A file opened as a node (open(2)): the lock and the root hold.
  int OpenFileNode(const char* path, int flags);
  // The simulated node an fd names; false for host fds.
  bool FindNode(int fd, Node* node) const;
  // Where a device name leads on this machine: host, the path to hand the
  // C library; device, the device path reached ("" for a relative name
  // while the current folder lies outside the root, which keeps this
  // machine's names). followLast as in WalkUnderRoot (device_paths.h).
  // False with errno set when the name leads nowhere.
  struct Reached {
    std::string host;
    std::string device;
  };
  bool Reach(const char* path, bool followLast, Reached* out) const;
  // Whether what a name reaches lies on a locked card (see cardLocked).
  bool Locked(const Reached& reached) const;
  // The current folder by its device name; false when it lies outside the
  // root.
  bool DeviceFolder(std::string* folder) const;
  ssize_t ReadButtons(void* bytes, size_t count);
  ssize_t ReadTouch(void* bytes, size_t count);
  void Record(const std::string& line);
  // A recorded shell command that loads a module makes its node.
  void LoadModule(const std::string& command);

  std::string root_;
  SystemDeviceClock systemClock_;
  DeviceClock* clock_;
  int64_t startMicroseconds_;
  uint8_t* memory_ = nullptr;
  std::unique_ptr<DisplayModel> display_;
  std::unique_ptr<BlitterModel> blitter_;
  uint32_t buttons_ = 0;
  std::deque<TouchEvent> touches_;
  TouchEvent touchNow_;
  std::map<int, Node> nodes_;
  int nextNode_ = 0x40000000;  // above every descriptor the host hands out
};
