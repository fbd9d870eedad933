#pragma once
// The system libraries under the platform layer (the session bus SDL talks
// to, the GL driver) keep some allocations until the process ends, and the
// GL driver's threads hold blocks of dynamic TLS. The leak checker of the
// sanitizer build is told so here.

extern "C" const char* __lsan_default_suppressions();
extern "C" const char* __asan_default_options();
