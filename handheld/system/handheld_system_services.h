#pragma once
// The handheld's back end of SystemServices: shell commands and sleeps on
// the device, debug text on standard output, the battery devices. It has
// no debugger, console, dialog or serial number of its own.

#include "core/system_services.h"

class HandheldSystemServices : public SystemServices {
 public:
  bool DebuggerPresent() override { return false; }
  void SendDebugMessage(const char* message) override;
  void OpenConsole() override {}
  bool AskFileName(bool, const char*, const char*, char*, size_t) override { return false; }
  // The command through the shell; without wait, " &" appended to a copy so
  // that the shell returns at once. exitCode receives the shell's status
  // (-1 when no shell could be started) as its two's complement. Always
  // true: the shell was asked.
  bool RunProgram(const char* commandLine, bool show, bool wait, uint32_t* exitCode) override;
  void Sleep(uint32_t milliseconds) override;
  bool MachineSerial(uint32_t*) override { return false; }
  uint8_t BatteryPercent() override;
  std::tm LocalTimeNow() override;
};
