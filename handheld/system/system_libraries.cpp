#include "core/system_libraries.h"

#include <dlfcn.h>

// The handheld program opens no libraries by name: every bind fails.
void* LoadSharedLibrary(const char*) { return nullptr; }

void* FindLibraryFunction(void* library, const char* functionName) {
  if (!library || !functionName) return nullptr;
  return dlsym(library, functionName);
}

void ReleaseSharedLibrary(void* library) {
  if (library) dlclose(library);
}
