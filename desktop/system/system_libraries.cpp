/*
 * Wraps the POSIX loader: a library loads with every symbol bound at once and kept local, and null
 * or empty input gives null or nothing.
 */
#include "core/system_libraries.h"

#include <dlfcn.h>

void* LoadSharedLibrary(const char* name) {
  if (!name || !*name) return nullptr;
  return dlopen(name, RTLD_NOW | RTLD_LOCAL);
}

void* FindLibraryFunction(void* library, const char* functionName) {
  if (!library || !functionName) return nullptr;
  return dlsym(library, functionName);
}

void ReleaseSharedLibrary(void* library) {
  if (library) dlclose(library);
}
