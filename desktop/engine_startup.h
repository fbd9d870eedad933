#pragma once
// Start-up and shutdown of the desktop engine, and the switches that govern
// pausing and the escape key.

#include <cstdint>
#include <string>

#include "core/basic_string.h"

class DesktopPlatform;

// Creates every engine object in order, opens the screen, shows
// "Loading..." and prints "Init OK". The platform plays the part of the
// program instance. Returns 0; when the screen cannot be opened it reports
// that and ends the program instead.
int32_t StartEngine(DesktopPlatform* instance, void* previousInstance, const char* commandLine,
                    int32_t showCommand, const char* title);

// Releases the engine objects in their order; each one never created is
// skipped. StartEngine installs it as the program's shutdown routine.
void ShutdownDesktopEngine();

// Shuts the engine down, starts command as a new program and exits with 0.
[[noreturn]] void ENDANDRUN(const BasicString& command);
void PAUSEINBACKGROUND(double flag);
void ESCAPEQUITS(double flag);

// The random seed of a clock reading in milliseconds: its low 32 bits, as a
// 32-bit millisecond counter wraps; 0 for a reading below 0 or not a number.
uint32_t ClockSeed(double milliseconds);

// The folder of a program path: cut at the last '/' or '\' found at
// position 1 or later; the whole path when there is none.
std::string ProgramFolderOf(const char* modulePath);
