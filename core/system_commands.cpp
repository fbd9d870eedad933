#include "core/system_commands.h"

#include <cstdio>
#include <cstring>

#include "core/basic_number.h"
#include "core/engine_settings.h"
#include "core/screen_hooks.h"
#include "core/system_files.h"
#include "core/system_services.h"

namespace {

#ifndef QUORRAL_HANDHELD
constexpr size_t kDialogBufferSize = 1024;
#endif

void CallHook(void (*hook)()) {
  if (hook) hook();
}

}  // namespace

void BuildDialogFilterList(const char* filter, char* list, size_t listSize) {
  if (listSize < 2) return;
  const size_t n = std::strlen(filter);
  const size_t kept = n < listSize - 2 ? n : listSize - 2;
  for (size_t i = 0; i < kept; ++i) list[i] = filter[i] == '|' ? '\0' : filter[i];
  list[kept] = '\0';
  list[kept + 1] = '\0';
}

// The handheld asks for the name on its own screen and runs programs in its
// own way (handheld/handheld_system_commands.cpp).
#ifndef QUORRAL_HANDHELD
BasicString FILEDIALOG(double open, const BasicString& filter) {
  char filters[kDialogBufferSize];
  BuildDialogFilterList(filter.GetText(), filters, sizeof filters);
  char folder[kDialogBufferSize];
  const bool haveFolder = GetWorkingFolder(folder, sizeof folder);
  if (!haveFolder) folder[0] = '\0';

  ScreenHooks& screen = ActiveScreenHooks();
  CallHook(screen.hideScreenWindow);
  char chosen[kDialogBufferSize] = {};
  const bool answered =
      ActiveSystemServices().AskFileName(ToFlag(open), filters, folder, chosen, sizeof chosen);
  // The dialog may have moved the current folder.
  if (haveFolder) ChangeWorkingFolder(folder);
  CallHook(engineSettings.fullScreen != 0 ? screen.switchToFullscreen : screen.switchToWindowed);

  if (!answered || chosen[0] == '\0') return BasicString("NO_FILE");
  for (char* p = chosen; *p; ++p) {
    if (*p == '\\') *p = '/';
  }
  return BasicString(chosen);
}

double RUNPROGRAM(const BasicString& command, double wait, double show, double* exitCode) {
  *exitCode = 0;
  uint32_t code = 0;
  // One wait for the program's end: an exit code equal to the system's
  // "still active" value is still a real exit code.
  const bool waiting = ToFlag(wait);
  if (!ActiveSystemServices().RunProgram(command.GetText(), ToFlag(show), waiting, &code)) {
    return 0;
  }
  if (waiting) *exitCode = code;
  return 1;
}
#endif

BasicString COMMANDLINETEXT() { return engineSettings.commandLine; }

void DEBUGTEXT(const BasicString& text) {
#ifdef QUORRAL_HANDHELD
  // The handheld's debug text is its standard output.
  std::printf("%s", text.GetText());
#else
  SystemServices& system = ActiveSystemServices();
  if (!system.DebuggerPresent()) return;
  BasicString message("TX");
  message.Append(text);
  system.SendDebugMessage(message.GetText());
#endif
}

void SendBreakpoint(int32_t line) {
  SystemServices& system = ActiveSystemServices();
  if (!system.DebuggerPresent()) return;
  char message[32];
  std::snprintf(message, sizeof message, "BP%x", static_cast<uint32_t>(line));
  ScreenHooks& screen = ActiveScreenHooks();
  CallHook(screen.hideMainWindow);
  system.SendDebugMessage(message);
  engineSettings.paused = 0;
  CallHook(screen.refreshInput);
}

void OpenDebugConsole() { ActiveSystemServices().OpenConsole(); }

