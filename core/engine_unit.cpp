#include "core/engine_unit.h"

#include "core/engine_settings.h"
#include "core/file_channel.h"
#include "core/ini_document.h"
#include "core/library_binding.h"
#include "core/line_file_cache.h"

// The module's globals live here, ahead of the one EngineUnitInit instance,
// so that every program using one of them also gets the set-up and the
// teardown, and the teardown runs before they are destroyed.
FileChannel fileChannels[kChannelCount];
LineFileCache lineFileCache;
IniDocument currentIni;
LoadedLibraries loadedLibraries;

namespace {
EngineUnitInit engineUnit;
}

void EngineUnitInit::SetUp() {
  loadedLibraries.ReleaseAll();
  loadedLibraries.handles.step = loadedLibraries.names.step = 128;
  loadedLibraries.handles.initial = loadedLibraries.names.initial = 512;
  lineFileCache.Select(nullptr);
  for (FileChannel& channel : fileChannels) channel.Close();
  currentIni.Clear();
  currentIni.name = BasicString();
  currentIni.dirty = 0;
  currentIni.sections.step = 128;
  currentIni.sections.initial = 512;
  engineSettings.commandLine = BasicString();
}

void EngineUnitInit::TearDown() {
  engineSettings.commandLine = BasicString();
  WriteBack();
  ReleaseLibraries();
}

void EngineUnitInit::WriteBack() {
  currentIni.Save();
  currentIni.Clear();
  // Saved and emptied: nothing left for a later pass to write over.
  currentIni.name = BasicString();
  currentIni.dirty = 0;
  CloseAllChannels();
  lineFileCache.Select(nullptr);
}
