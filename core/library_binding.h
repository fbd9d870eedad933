#pragma once
// Functions of shared libraries bound by name from compiled game code.
// Every library loaded stays loaded, cached under its lower-cased name,
// until the program ends.

#include "core/basic_string.h"
#include "core/grow_array.h"

struct LoadedLibraries {
  GrowArray<void*> handles{128, 512};
  GrowArray<BasicString> names{128, 512};  // lower-cased, parallel to handles

  // Releases every library in the order they were loaded.
  void ReleaseAll();
};

// The module's tables (owned by the command module, engine_unit).
extern LoadedLibraries loadedLibraries;

// Releases every library of the tables (the module's exit work).
void ReleaseLibraries();

// library is lower-cased in place. result receives the function's address
// or null.
void BindLibraryFunction(BasicString& library, const BasicString& function, void** result);
