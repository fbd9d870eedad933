#pragma once
// A SystemServices back end for tests: every answer is set by the test and
// every request is recorded. Install it with UseSystemServices.

#include <string>
#include <vector>

#include "core/system_services.h"

class ScriptedSystemServices : public SystemServices {
 public:
  // Answers.
  bool debuggerPresent = false;
  bool dialogChooses = false;
  std::string dialogAnswer;
  bool programStarts = true;
  uint32_t programExitCode = 0;
  bool hasSerial = true;
  uint32_t serial = 0;
  uint8_t battery = 255;
  std::tm localTime = {};

  // What was asked.
  std::vector<std::string> debugMessages;
  int consolesOpened = 0;
  int dialogsShown = 0;
  bool lastDialogOpen = false;
  std::string lastDialogFilters;  // the zero-separated list, zeros as '|'
  std::string lastDialogFolder;
  std::vector<std::string> programsRun;
  int programWaits = 0;
  std::vector<uint32_t> sleeps;

  bool DebuggerPresent() override { return debuggerPresent; }
  void SendDebugMessage(const char* message) override { debugMessages.push_back(message); }
  void OpenConsole() override { ++consolesOpened; }
  bool AskFileName(bool open, const char* filters, const char* folder, char* out,
                   size_t outSize) override;
  bool RunProgram(const char* commandLine, bool show, bool wait, uint32_t* exitCode) override;
  void Sleep(uint32_t milliseconds) override { sleeps.push_back(milliseconds); }
  bool MachineSerial(uint32_t* value) override {
    if (hasSerial) *value = serial;
    return hasSerial;
  }
  uint8_t BatteryPercent() override { return battery; }
  std::tm LocalTimeNow() override { return localTime; }
};
