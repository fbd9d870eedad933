#pragma once
// The handheld's file helpers beside the core's system headers.

struct SystemFile;

// 1 when the path names a folder (stat succeeds and says so), else 0.
int IsDirectory(const char* path);

// A regular file opened for reading by its name as given, with no look-up
// of its case and nothing printed: the sound-effect loader's open.
SystemFile* OpenFileAsNamed(const char* name);
