#pragma once
// HandheldDevice: what the handheld program asks of its machine below the
// engine: files and folders by the device's own names, device nodes, the
// physical memory and register windows of /dev/mem, shell commands and
// program replacement, and the clock. The engine never calls the C
// library's file, process or time functions directly, only these, so the
// whole machine can be stood in for. On this machine the model does
// (device_model.h).

#include <dirent.h>
#include <sys/stat.h>
#include <sys/time.h>
#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <ctime>
#include <string>

#include "handheld/device/device_clock.h"
#include "handheld/device/register_block.h"

// Physical addresses of the machine.
inline constexpr uint32_t kUpperMemoryPhysical = 0x2000000;
inline constexpr uint32_t kUpperMemoryBytes = 0x2000000;
inline constexpr uint32_t kDisplayRegistersPhysical = 0xC0000000;
inline constexpr uint32_t kBlitterRegistersPhysical = 0xE0020000;
// The longest path the device's C library opens: its 4,096 bytes less the end.
inline constexpr size_t kDevicePathLimit = 4095;

class HandheldDevice {
 public:
  virtual ~HandheldDevice() = default;

  // --- Files and folders (C library semantics) ---
  // fopen, except that the open never waits: a named pipe without its
  // other end, or a device, opens or fails at once (as with O_NONBLOCK);
  // the caller tells what it opened.
  virtual FILE* OpenStream(const char* path, const char* mode) = 0;
  virtual DIR* OpenFolder(const char* path) = 0;
  virtual int StatPath(const char* path, struct stat* info) = 0;
  // lstat: a link named last is described itself.
  virtual int LinkStatPath(const char* path, struct stat* info) = 0;
  virtual int RemovePath(const char* path) = 0;
  virtual int RenamePath(const char* from, const char* to) = 0;
  virtual int ChangeFolder(const char* path) = 0;
  // getcwd: the current folder by its device name; null when it does not
  // fit size bytes.
  virtual char* WorkingFolder(char* out, size_t size) = 0;
  // realpath into out (PATH_MAX bytes); null when it cannot be resolved.
  virtual char* ResolvePath(const char* path, char* out) = 0;
  // readlink: the link's text, unterminated, at most size bytes; -1 on failure.
  virtual ssize_t ReadLink(const char* path, char* out, size_t size) = 0;
  // The name the host's own libraries (SDL and its mixer) open for path;
  // empty when the path leads nowhere.
  virtual std::string HostPath(const char* path) = 0;
  // The longest whole name (from "/") the file calls take, in bytes: the
  // system's limit less what goes before every name where it is opened.
  virtual size_t LongestPath() { return kDevicePathLimit; }

  // --- Device nodes (open, read, ioctl, close) ---
  virtual int OpenNode(const char* path, int flags) = 0;
  virtual ssize_t ReadNode(int fd, void* bytes, size_t count) = 0;
  virtual int ControlNode(int fd, unsigned long request, void* argument) = 0;
  virtual int CloseNode(int fd) = 0;

  // --- Physical memory through an open "/dev/mem" ---
  // Memory at physical .. physical + bytes - 1 (all of it in the upper 32
  // MB); null when it cannot be mapped.
  virtual uint8_t* MapMemory(int memFd, uint32_t physical, uint32_t bytes) = 0;
  // The register block at a physical address (the display's or the
  // blitter's); null for any other.
  virtual RegisterBlock* MapRegisters(int memFd, uint32_t physical, uint32_t bytes) = 0;

  // --- Other programs ---
  // system(): the shell's status, -1 when no shell could be started.
  virtual int RunShell(const char* command) = 0;
  // execl(file, argumentZero, null): returns -1 only when the program
  // could not be started; otherwise it does not return.
  virtual int ExecProgram(const char* file, const char* argumentZero) = 0;

  // --- Time ---
  virtual DeviceClock& Clock() = 0;
  // Milliseconds since the device started, wrapping at 2^32 (SDL_GetTicks).
  virtual uint32_t Ticks() = 0;
  // One pass of a wait for a time remainingMs ahead on the clock; the
  // caller reads the clock again and passes until its time has come. The
  // device has nothing else to run and reads its clock (a busy wait).
  virtual void WaitPass(double remainingMs) { Clock().Spin(remainingMs); }
};

// The device in use: one a program or test installed, else the model
// described by the environment (DeviceModel::FromEnvironment).
HandheldDevice& ActiveDevice();
// Installs a device (not owned); null goes back to the default.
void UseDevice(HandheldDevice* device);

// Readings of the active device's clock in the C library's forms.
timeval DeviceTimeOfDay();
std::time_t DeviceTime();
