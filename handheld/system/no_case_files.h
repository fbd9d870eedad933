#pragma once
// The handheld's file names: the game names its files in one letter case,
// the SD card may hold them in another. Every open looks the name up first:
// the name itself, else an entry of its folder whose name differs only in
// ASCII case (only the last component; folder names must match). Each step
// of a look-up that misses the exact name is printed on standard output.

#include <sys/stat.h>

#include <cstddef>
#include <cstdio>

#include "handheld/device/handheld_device.h"

// Room for every name the device opens, and its end: a write that may be
// put in place is never one the look-up cannot take.
inline constexpr size_t kNoCaseResultSize = kDevicePathLimit + 1;

// The device's open of path, which never waits, keeping only a regular
// file or a folder: a pipe or a device is closed again and refused (ENXIO),
// whenever it came under the name.
FILE* OpenFileStream(const char* path, const char* mode);

// The regular file at path opened "r+b", as the system lets the running
// user open it, when its owner may write it; nothing is made or emptied.
// Null otherwise.
FILE* OpenWritableStream(const char* path);

// 1 with an openable path in result (kNoCaseResultSize bytes) when the name
// opens as it is or its folder holds a case twin; else 0, result untouched.
// A name that does not fit the result is not found.
int GetNoCaseName4Input(const char* name, char* result);

// The name as GetNoCaseName4Input finds it, opened "rb"; null when not found.
FILE* OpenReadNoCase(const char* name);

// Opened "wb": the case twin when one is found (so it is emptied rather
// than joined by a second file; a twin the running user may not write,
// as OpenWritableStream judges it, stays and nothing opens), else the name
// itself. The caller removes the name first.
FILE* OpenWriteNoCase(const char* name);

// The case twin of name without printing anything: the name itself when it
// exists. False when neither does or the name does not fit out.
bool FindNoCaseNameQuietly(const char* name, char* out, size_t outSize);

// Whether name or a case twin of it is the file info describes: the name
// itself as removing it takes it (a link named last itself), a twin as
// opening it does (through a link). Nothing is printed.
bool NameOrTwinIs(const char* name, const struct stat& info);
