#include "desktop/platform/library_leaks.h"

// Weak: every back end names this list, so the checker finds it in any
// program that links one.
extern "C" __attribute__((weak)) const char* __lsan_default_suppressions() {
  return "leak:libdbus-1.so\n"
         "leak:libX11.so\n"
         "leak:libGLX_mesa.so\n"
         "leak:swrast_dri.so\n"
         "leak:libLLVM\n";
}

// The checker's record of a block of dynamic TLS guesses the block's bounds
// from the 16 bytes before it when it starts 16 bytes into a page, which is
// where the address sanitizer's own chunk header lies: the checker then
// scans from a small number and dies ("Tracer caught signal 11") at the end
// of a run that passed. Without the record the block is still scanned, as a
// heap block its thread's TLS vector points to. In the same file as the
// list, so that it comes with it; not weak, as the sanitizer's runtime has a
// weak empty one of its own that the linker meets first.
extern "C" const char* __asan_default_options() {
  return "intercept_tls_get_addr=0";
}
