#include "core/engine_lifetime.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>

#include "core/engine_settings.h"
#include "core/engine_unit.h"
#include "core/runtime_error.h"

namespace {

// Read by the desktop's handler of end signals too.
std::atomic<bool> endUnderway{false};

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
  // The program's files first, while an end at once would still find the
  // window and the renderer up: their teardown cuts no write short.
  EngineUnitInit::WriteBack();
  ShutdownEngine();
  if (engineSettings.debugMode != 0) WriteEndRecord();
  // What the program printed goes out now. Files go out through their own
  // closes, which say when the card refuses them: a flush of every stream
  // here would lose such a failure before the files are written back.
  std::fflush(stdout);
  std::fflush(stderr);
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
