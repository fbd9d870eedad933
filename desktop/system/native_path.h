#pragma once
// Engine file names turned into the names the POSIX calls take.

#include <string>

// '\' becomes '/'.
std::string WithForwardSlashes(const char* name);

// The name of an existing entry: the name itself when it exists, else its
// folder's entry whose name equals the last component without regard to
// ASCII case. The name unchanged (slashes turned) when neither exists.
std::string FindExistingName(const char* name);
