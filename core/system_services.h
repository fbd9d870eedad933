#pragma once
// The services of the operating system that the core's system commands use
// besides files: the debugger, the console, the file dialog, other programs,
// sleeping and the facts behind the platform query. One back end per
// platform; tests put a scripted back end in its place.

#include <cstddef>
#include <cstdint>
#include <ctime>

class SystemServices {
 public:
  virtual ~SystemServices() = default;

  // A debugger is attached to the process.
  virtual bool DebuggerPresent() = 0;
  // One complete debugger message ("TX..." or "BP...").
  virtual void SendDebugMessage(const char* message) = 0;
  // Binds standard input and output to a console of the program's own.
  virtual void OpenConsole() = 0;

  // The open (open true) or save dialog. filters is the zero-separated list
  // of description and pattern pairs, ended by an empty text; folder is
  // where the dialog starts. True with the chosen path in out.
  virtual bool AskFileName(bool open, const char* filters, const char* folder, char* out,
                           size_t outSize) = 0;

  // Starts the command line as a new program. When wait is set, blocks
  // until it has ended and stores its exit code. False when it could not be
  // started.
  virtual bool RunProgram(const char* commandLine, bool show, bool wait, uint32_t* exitCode) = 0;

  virtual void Sleep(uint32_t milliseconds) = 0;

  // A stable 32-bit value of this machine, derived one way from its
  // identity and for this program alone; false when there is none.
  virtual bool MachineSerial(uint32_t* serial) = 0;
  // Battery charge 0..100, or 255 when the platform does not know it.
  virtual uint8_t BatteryPercent() = 0;
  virtual std::tm LocalTimeNow() = 0;
};

// The back end in use: the platform's own unless a test put another there.
SystemServices& ActiveSystemServices();
// Puts a back end in place; null restores the platform's own.
void UseSystemServices(SystemServices* services);
// The platform's own back end, defined by the platform layer.
SystemServices& PlatformSystemServices();
