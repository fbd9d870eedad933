/*
 * Binds functions in shared libraries by name and loads each library once. BindLibraryFunction
 * lower-cases the caller's name in place and looks for it in loadedLibraries' parallel handle and
 * name arrays by exact byte comparison. Only on a miss does it load the library under the name as
 * given and cache the handle. ReleaseAll frees every handle and empties both arrays.
 */
#include "core/library_binding.h"

#include <cstring>

#include "core/ascii_case.h"
#include "core/engine_settings.h"
#include "core/system_commands.h"
#include "core/system_libraries.h"

namespace {

void* CachedLibrary(const BasicString& name) {
  for (int32_t i = 0; i < loadedLibraries.names.count; ++i) {
    const BasicString& known = loadedLibraries.names[i];
    if (known.Length() == name.Length() &&
        std::memcmp(known.GetText(), name.GetText(), name.Length()) == 0) {
      return loadedLibraries.handles[i];
    }
  }
  return nullptr;
}

}  // namespace

void LoadedLibraries::ReleaseAll() {
  for (void* handle : handles) ReleaseSharedLibrary(handle);
  handles.Release();
  names.Release();
}

void ReleaseLibraries() { loadedLibraries.ReleaseAll(); }

void BindLibraryFunction(BasicString& library, const BasicString& function, void** result) {
  *result = nullptr;
  // Opened under the name as given: file names may be case-sensitive here.
  const BasicString given(library);
  for (uint32_t i = 0; i < library.Length(); ++i) {
    const char c = static_cast<char>(library.CharAt(i));
    library.SetCharAt(i, AsciiLower(c));
  }
  void* handle = CachedLibrary(library);
  if (!handle) {
    handle = LoadSharedLibrary(given.GetText());
    if (!handle) {
      if (engineSettings.debugMode != 0) {
        BasicString text("Failed to load: ");
        text.Append(library);
        DEBUGTEXT(text);
      }
      return;
    }
    // If handles took the entry but names did not, dropping the extra handle keeps index i of both
    // arrays on one library.
    if (!loadedLibraries.handles.Push(handle) || !loadedLibraries.names.Push(library)) {
      // Not cached, but kept loaded: the address handed out must stay valid.
      if (loadedLibraries.names.count < loadedLibraries.handles.count) {
        --loadedLibraries.handles.count;
      }
    }
  }
  *result = FindLibraryFunction(handle, function.GetText());
}
