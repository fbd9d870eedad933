#include "core/engine_lifetime.h"

#include <cstdio>
#include <cstdlib>

#include "core/engine_settings.h"
#include "core/runtime_error.h"

void ShutdownEngine() {
  void (*routine)() = engineSettings.shutdownRoutine;
  engineSettings.shutdownRoutine = nullptr;
  if (routine) routine();
}

void EndProgram() {
  ShutdownEngine();
  if (engineSettings.debugMode != 0) WriteEndRecord();
  std::fflush(nullptr);
  std::exit(0);
}

void ENDPROGRAM() {
  SetRuntimeError(kErrorNone);
  EndProgram();
}
