#pragma once
// The handheld's file helpers beside the core's system headers.

// 1 when the path names a folder (stat succeeds and says so), else 0.
int IsDirectory(const char* path);
