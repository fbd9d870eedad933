/*
 * Records each file dialog and program run a test triggers, then answers them from the fields the
 * test set beforehand.
 */
#include "desktop/system/testing/scripted_system_services.h"

#include <cstring>

bool ScriptedSystemServices::AskFileName(bool open, const char* filters, const char* folder,
                                         char* out, size_t outSize) {
  ++dialogsShown;
  lastDialogOpen = open;
  lastDialogFolder = folder ? folder : "";
  lastDialogFilters.clear();
  // The list ends at its first empty text.
  for (const char* p = filters; p && *p; p += std::strlen(p) + 1) {
    lastDialogFilters += p;
    lastDialogFilters += '|';
  }
  // The answer and its terminating zero must fit in outSize; on refusal or a short buffer, out is
  // left untouched.
  if (!dialogChooses || dialogAnswer.size() + 1 > outSize) return false;
  std::memcpy(out, dialogAnswer.c_str(), dialogAnswer.size() + 1);
  return true;
}

bool ScriptedSystemServices::RunProgram(const char* commandLine, bool /*show*/, bool wait,
                                        uint32_t* exitCode) {
  programsRun.push_back(commandLine ? commandLine : "");
  // A refused start is still recorded above, but counts no wait.
  if (!programStarts) return false;
  if (wait) {
    ++programWaits;
    if (exitCode) *exitCode = programExitCode;
  }
  return true;
}
