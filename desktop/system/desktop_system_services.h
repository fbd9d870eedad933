#pragma once
// The desktop's own back end of SystemServices, on POSIX.

#include <sys/types.h>

#include <cstdio>
#include <string>
#include <vector>

#include "core/system_services.h"

class DesktopSystemServices : public SystemServices {
 public:
  bool DebuggerPresent() override;
  void SendDebugMessage(const char* message) override;
  void OpenConsole() override;
  bool AskFileName(bool open, const char* filters, const char* folder, char* out,
                   size_t outSize) override;
  bool RunProgram(const char* commandLine, bool show, bool wait, uint32_t* exitCode) override;
  void Sleep(uint32_t milliseconds) override;
  bool MachineSerial(uint32_t* serial) override;
  uint8_t BatteryPercent() override;
  std::tm LocalTimeNow() override;

 private:
  void ReapFinishedChildren();

  std::vector<pid_t> unwaitedChildren_;
};

// The pieces of the back end that tests drive with their own inputs.

// A non-zero tracer in a /proc status text.
bool StatusShowsTracer(const char* statusText);
// The charge of the first battery under a power-supply class folder
// ("/sys/class/power_supply"), 255 when there is none.
uint8_t ReadBatteryPercent(const char* powerSupplyFolder);
// The engine's text prompt: "File:" on out, one line from in; false on an
// empty line or the end of the input.
bool AskFileNameByPrompt(FILE* in, FILE* out, char* result, size_t resultSize);
// The --file-filter arguments of the desktop dialog for a zero-separated
// list of description and pattern pairs ("*.png;*.bmp" patterns).
std::vector<std::string> DialogFilterArguments(const char* filters);
// A process status as the exit code a Windows parent would see: the exit
// status, or 128 + the signal that ended the process.
uint32_t ExitCodeOf(int waitStatus);
