#pragma once
// Shared libraries loaded by name at run time.

// An opaque library handle; null when the library could not be loaded.
void* LoadSharedLibrary(const char* name);
// The named function of the library, or null.
void* FindLibraryFunction(void* library, const char* functionName);
void ReleaseSharedLibrary(void* library);
