/*
 * Defines the one global settings record and reads its main window from it.
 */
#include "core/engine_settings.h"

EngineSettings engineSettings;

PlatformWindow* GetMainWindow() { return engineSettings.mainWindow; }
