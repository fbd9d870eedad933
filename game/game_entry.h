#pragma once
// The program's entry: the project settings, the engine started with the
// title "Quorral", the game, and the end. One entry serves both programs;
// the handheld build differs only in running full screen (project_settings.h).

#include <cstdint>

class DesktopPlatform;

// Never returns: the program ends through EndProgram.
int32_t GameEntry(DesktopPlatform* instance, void* previousInstance, const char* commandLine,
                  int32_t showCommand);
