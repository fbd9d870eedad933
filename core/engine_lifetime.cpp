#include "core/engine_lifetime.h"

#include <cstdio>
#include <cstdlib>

#include "core/engine_settings.h"
#include "core/runtime_error.h"

namespace {

bool endUnderway = false;

}  // namespace

void ShutdownEngine() {
  void (*routine)() = engineSettings.shutdownRoutine;
#ifndef QUORRAL_HANDHELD
  engineSettings.shutdownRoutine = nullptr;
#endif
  if (routine) routine();
}

void RunEndSequence() {
  endUnderway = true;
  ShutdownEngine();
  if (engineSettings.debugMode != 0) WriteEndRecord();
  std::fflush(nullptr);
  if (engineSettings.leaveRoutine) engineSettings.leaveRoutine();
}

bool EndIsUnderway() { return endUnderway; }

void EndProgram() {
  RunEndSequence();
  std::exit(0);
}

void ENDPROGRAM() {
  SetRuntimeError(kErrorNone);
  EndProgram();
}
