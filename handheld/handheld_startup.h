#pragma once
// The handheld program's start-up and end beside the shared entry points
// (desktop/engine_startup.h, core/engine_lifetime.h): the program folder,
// the shutdown, and the return to the launcher.

#include <cstddef>
#include <string>

inline constexpr size_t kProgramFolderSize = 1024;
inline constexpr size_t kProgramLinkLimit = 512;

// Leaves the program's folder in buffer (kProgramFolderSize bytes): the
// process's executable link, else the resolved variable "_", else "./",
// cut at its last separator; each step printed. A link of 512 bytes or
// more, or a path that does not fit the buffer, counts as not found.
void FindProgramFolder(char* buffer);

// Releases every engine object that still exists, each pointer cleared
// before its object goes, so any number of calls is safe (only the first
// finds something); the 3D engine is never released.
void ShutdownHandheldEngine();

// After the shutdown: the module's files written back (channels closed,
// INI document and line file saved), back to the program's folder, "sync",
// then the launcher in place of this program; returns, after "exit", only
// when no launcher could be started.
void ReturnToLauncher();

// Ends the program through the end sequence, its files written back and
// the card synced, but with no launcher started in its place: the process
// ends with code. For a run that cannot go on as it was asked to (frame
// sums that can no longer be written).
[[noreturn]] void EndProgramWithCode(int code);

// Registered at start-up to run at process exit: the end sequence for an
// exit that did not come through EndProgram. Within EndProgram's own exit
// it returns at once, so the C library goes on with the remaining handlers
// and ends the process.
void EndProgramAtExit();

// The program's exit code, 0 on every path: once installed, an exit that
// did not come through EndProgram (a library's, the window system's, with
// a code of its own) runs the end sequence and ends the process with 0.
// Installed by the program's entry only, so that a test program keeps the
// code its tests give.
void KeepExitCodeZero();

// The command line of the handheld program: every argument, the program's
// own path first, each followed by a blank.
std::string HandheldCommandLine(int argc, char** argv);
